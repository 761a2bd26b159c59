// The inert sales form: it opens no port and changes nothing.
#include "vouchers/FrmMvVentas.h"
#include <gtest/gtest.h>

TEST(FrmMvVentas, InertFormOpensNoPort)
{
    FrmMvVentas f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Form1"));
    ASSERT_NE(f.MSFlexGrid3, nullptr);
    ASSERT_NE(f.MSFlexGrid1, nullptr);
    EXPECT_FALSE(f.MSComm1->PortOpen());
    f.AgregoRegargo(10);
    f.AnulacionCompleta(QStringLiteral("FC"), QStringLiteral("0002"), QStringLiteral("00000001"), QStringLiteral("A"));
    f.MSComm1_OnComm();
    EXPECT_FALSE(f.MSComm1->PortOpen());
    EXPECT_FALSE(f.isVisible());
}
