/*
 * Implements the prompt seam with modal Qt dialogs. Cancelling any of them yields no value rather
 * than an empty one, except MsgBox, which always returns a button code. InstallQtPrompter
 * registers one static instance with SetPrompter.
 */
#include "platform/ui/QtPrompter.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace plat {

namespace {
QString titleOr(const QString& title)
{
    // An empty title falls back to the application's name.
    return title.isEmpty() ? QApplication::applicationName() : title;
}
} // namespace

void InstallQtPrompter()
{
    // The function-local static lives for the rest of the process, so the registered pointer stays
    // valid; calling again registers the same instance.
    static QtPrompter prompter;
    SetPrompter(&prompter);
}

int QtPrompter::MsgBox(const QString& prompt, int buttons, const QString& title)
{
    QMessageBox box;
    box.setWindowTitle(titleOr(title));
    box.setText(prompt);
    // The bits under 0x70 choose the icon and the bits under 0x7 the button set; an icon value not
    // listed leaves the box without one.
    switch (buttons & 0x70) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QString text; int code; QMessageBox::ButtonRole role; };
    std::vector<B> list;
    switch (buttons & 0x7) {
    case mb::OKCancel: list = {{QStringLiteral("Aceptar"), mb::IdOK, QMessageBox::AcceptRole}, {QStringLiteral("Cancelar"), mb::IdCancel, QMessageBox::RejectRole}}; break;
    case mb::AbortRetryIgnore: list = {{QStringLiteral("&Anular"), mb::IdAbort, QMessageBox::RejectRole}, {QStringLiteral("&Reintentar"), mb::IdRetry, QMessageBox::AcceptRole}, {QStringLiteral("&Omitir"), mb::IdIgnore, QMessageBox::AcceptRole}}; break;
    case mb::YesNoCancel: list = {{QStringLiteral("&Sí"), mb::IdYes, QMessageBox::YesRole}, {QStringLiteral("&No"), mb::IdNo, QMessageBox::NoRole}, {QStringLiteral("Cancelar"), mb::IdCancel, QMessageBox::RejectRole}}; break;
    case mb::YesNo: list = {{QStringLiteral("&Sí"), mb::IdYes, QMessageBox::YesRole}, {QStringLiteral("&No"), mb::IdNo, QMessageBox::NoRole}}; break;
    case mb::RetryCancel: list = {{QStringLiteral("&Reintentar"), mb::IdRetry, QMessageBox::AcceptRole}, {QStringLiteral("Cancelar"), mb::IdCancel, QMessageBox::RejectRole}}; break;
    // Any unlisted button set falls back to a lone Aceptar.
    default: list = {{QStringLiteral("Aceptar"), mb::IdOK, QMessageBox::AcceptRole}}; break;
    }
    std::vector<QPushButton*> made;
    for (const auto& b : list)
        made.push_back(box.addButton(b.text, b.role));
    // DefaultButton3 is tested first, so it wins over DefaultButton2; an index past the list, such
    // as the third button of OKCancel, leaves Qt's own default.
    const int def = (buttons & mb::DefaultButton3) ? 2 : (buttons & mb::DefaultButton2) ? 1 : 0;
    if (def < int(made.size()))
        box.setDefaultButton(made[size_t(def)]);
    box.exec();
    // The clicked button is matched by position back to the code listed with it.
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return list[i].code;
    // closed with the window button: the cancel-like answer
    switch (buttons & 0x7) {
    case mb::OKOnly: return mb::IdOK;
    case mb::YesNo: return mb::IdNo;
    case mb::AbortRetryIgnore: return mb::IdAbort;
    default: return mb::IdCancel;
    }
}

std::optional<QString> QtPrompter::InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                            bool masked)
{
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, titleOr(title), prompt,
                                               masked ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    // An accepted empty entry returns an empty string, not nullopt; the text is passed through
    // WithoutNuls first.
    return WithoutNuls(text);
}

std::optional<QString> QtPrompter::OpenFile(const QString& title, const QString& filter, const QString& initialDir)
{
    // "Description|*.ext|..." becomes Qt's "Description (*.ext);;..."
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList qtFilters;
    // Parts are taken in description and pattern pairs, and semicolons between patterns become
    // spaces: "Texto|*.txt;*.csv" gives "Texto (*.txt *.csv)". A trailing unpaired part is
    // dropped, and an empty filter yields no filter at all.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        qtFilters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    const QString path = QFileDialog::getOpenFileName(nullptr, title, initialDir, qtFilters.join(QStringLiteral(";;")));
    // Cancelling the chooser gives an empty path, reported as no choice.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QDate> QtPrompter::PickDate(const QDate& initial)
{
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Seleccionar Fecha"));
    // The program speaks Spanish whatever the machine's language, month and day names too.
    const QLocale espanol(QLocale::Spanish);
    dlg.setLocale(espanol);
    auto* layout = new QVBoxLayout(&dlg);
    auto* cal = new QCalendarWidget(&dlg);
    cal->setLocale(espanol);
    cal->setFirstDayOfWeek(espanol.firstDayOfWeek());
    // An invalid initial date opens the calendar on today.
    cal->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    // The month arrows are found by Qt's internal object names; one that is not found keeps its
    // default tooltip.
    for (const auto& [nombre, ayuda] : {std::pair{"qt_calendar_prevmonth", "Mes anterior"},
                                        std::pair{"qt_calendar_nextmonth", "Mes siguiente"}})
        if (QWidget* b = cal->findChild<QWidget*>(QString::fromLatin1(nombre)))
            b->setToolTip(QString::fromLatin1(ayuda));
    auto* buttons = new QDialogButtonBox(&dlg);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(cal);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Activating a date in the calendar, for instance by double-clicking it, accepts at once as if
    // Aceptar were pressed.
    QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return cal->selectedDate();
}

std::optional<DestinoImpresion> QtPrompter::PrintDialog(const QString& documento)
{
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setDocName(documento);
    QPrintDialog dlg(&impresora);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    DestinoImpresion d;
    d.impresora = impresora.printerName();
    d.copias = impresora.copyCount();
    // "Print to file" in the dialog asks for a PDF there.
    if (impresora.outputFormat() == QPrinter::PdfFormat)
        d.archivo = impresora.outputFileName();
    // When the output is not a PDF file, archivo keeps its default value.
    return d;
}

} // namespace plat
