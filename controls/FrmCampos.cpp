/*
 * Converts the grid's column settings between strings and a ListaCampos, and shows them in a
 * dialog where columns are checked and reordered. gCampos lists every column separated by "|",
 * gCamposSel the shown ones separated by commas, and gOrdinalSel one ordinal per shown column
 * followed by "|". The last column is the hidden key, which is never listed and is written back
 * after the others. Form_Load turns the strings into the list. Apply writes them back and accepts,
 * while the × picture or Esc sets Cancelar and rejects. ValorGuardado, ValorValido and
 * ClaveFormulario prepare the stored value, its check and the settings key.
 */
#include "controls/FrmCampos.h"
#include "controls/GridQuery.h"
#include "controls/GridQueryTextos.h"
#include "platform/ui/Twips.h"
#include "platform/ui/FlexGrid.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>

namespace controls {

namespace {

// An entry as the grid's header shows it: a bracketed name loses its brackets and
// the "]" doubled inside them is one again.
QString sinCorchetes(QString s)
{
    const QString nombre = textos::UltimoNombre(s);
    // The name is taken as it stands only when the whole trimmed text is the bracketed form of
    // that name; for "[t].[c]" it is not, so every bracket is dropped, giving "t.c".
    if (s.trimmed().startsWith(QLatin1Char('[')) && !nombre.isEmpty() && EntreCorchetes(nombre) == s.trimmed())
        return nombre;
    return s.remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed();
}

// The text before the first separator; the rest keeps what follows it. A text without
// the separator is taken whole, so every walk ends.
QString tomar(QString& resto, QChar separador)
{
    // "a|b" returns "a" and leaves "b"; the next call returns "b" and leaves an empty text.
    const qsizetype p = resto.indexOf(separador);
    QString entrada = p < 0 ? resto : resto.left(p);
    resto = p < 0 ? QString() : resto.mid(p + 1);
    return entrada;
}

} // namespace

ListaCampos CargarListaCampos(const QString& gCampos, const QString& gOrdinalSel, const QString& gCamposSel)
{
    ListaCampos l;
    QString sobrante;
    if (!gCamposSel.trimmed().isEmpty()) {
        QString ordinales = gOrdinalSel;
        QString elegidos = gCamposSel;
        while (!ordinales.trimmed().isEmpty()) {
            tomar(ordinales, QLatin1Char('|'));
            l.entradas << sinCorchetes(tomar(elegidos, QLatin1Char(',')));
            l.marcadas << true;
        }
        // What gCamposSel still holds after the checked names, normally the key that
        // AplicarListaCampos appends after them.
        sobrante = elegidos;
    }
    QString campos = gCampos;
    while (!campos.trimmed().isEmpty()) {
        const QString entrada = tomar(campos, QLatin1Char('|'));
        // For gCampos "[A]|[B]|[K]", gOrdinalSel "2|" and gCamposSel "[B], [K]": B is checked and
        // " [K]" is left over; [A] is not in the selection and is added unchecked; [B] is skipped;
        // [K] matches the leftover and is kept, then taken as the key, leaving B (checked) and A
        // (unchecked).
        if (entrada.trimmed() == sobrante.trimmed() || !gCamposSel.contains(entrada)) {
            l.entradas << sinCorchetes(entrada);
            l.marcadas << false;
        }
    }
    if (!l.entradas.isEmpty()) {
        // An empty list hides no key.
        l.claveOculta = l.entradas.takeLast();
        l.marcadas.removeLast();
    }
    return l;
}

void AplicarListaCampos(const ListaCampos& lista, QString& gCamposSel, QString& gOrdinalSel, QString& gCamposOrden)
{
    // gCamposSel and gOrdinalSel are rebuilt, but gCamposOrden is appended to, so a caller that
    // wants it fresh clears it first.
    gCamposSel.clear();
    gOrdinalSel.clear();
    for (int i = 0; i < lista.entradas.size(); ++i) {
        const QString& e = lista.entradas[i];
        if (lista.marcadas.value(i)) {
            gCamposSel += (gCamposSel.isEmpty() ? QString() : QStringLiteral(", ")) + EntreCorchetes(e);
            // Ordinals are list positions from 1: with B checked, A unchecked and key K, this
            // yields "[B], [K]", "1|" and "[B], [A], [K]", which CargarListaCampos reads back as
            // the same list.
            gOrdinalSel += (gOrdinalSel.isEmpty() ? QString() : QStringLiteral("|")) + QString::number(i + 1);
        }
        gCamposOrden += (gCamposOrden.isEmpty() ? QString() : QStringLiteral(", ")) + EntreCorchetes(e);
    }
    if (!gCamposSel.trimmed().isEmpty())
        gCamposSel += QStringLiteral(", ") + EntreCorchetes(lista.claveOculta);
    gCamposOrden += (gCamposOrden.isEmpty() ? QString() : QStringLiteral(", ")) + EntreCorchetes(lista.claveOculta);
    if (!gOrdinalSel.isEmpty())
        gOrdinalSel += QLatin1Char('|');
}

bool SubirCampo(ListaCampos& lista, int& seleccion)
{
    // The first row cannot move up, and -1 (no current row) is refused too.
    if (seleccion < 1 || seleccion >= lista.entradas.size())
        return false;
    lista.entradas.move(seleccion, seleccion - 1);
    lista.marcadas.removeAt(seleccion);
    // The moved entry comes back unchecked; the entry it passes keeps its own check.
    lista.marcadas.insert(seleccion - 1, false);
    --seleccion;
    return true;
}

bool BajarCampo(ListaCampos& lista, int& seleccion)
{
    // The last row cannot move down, nor can -1.
    if (seleccion < 0 || seleccion >= lista.entradas.size() - 1)
        return false;
    lista.entradas.move(seleccion, seleccion + 1);
    lista.marcadas.removeAt(seleccion);
    lista.marcadas.insert(seleccion + 1, false);
    ++seleccion;
    return true;
}

QString ValorGuardado(const QString& camposSel)
{
    QString v;
    bool dentro = false;   // inside a bracketed name, where "]]" is one "]" of the name
    for (qsizetype i = 0; i < camposSel.size(); ++i) {
        const QChar c = camposSel[i];
        if (!dentro && c == u'[') {
            dentro = true;
        } else if (dentro && c == u']') {
            if (i + 1 < camposSel.size() && camposSel[i + 1] == u']') {
                v += QStringLiteral("]]");
                ++i;
                continue;
            }
            dentro = false;
        }
        if (c == u' ' && !dentro)
            continue;   // a blank inside a bracketed name belongs to the name
        // "[A], [B c]" becomes "[A]|[B c]": the blank and comma outside brackets are dropped or
        // turned into "|", while the blank inside the name is kept.
        v += c == u',' && !dentro ? QChar(u'|') : c;
    }
    return v;
}

// Every item must be the key (bare or bracketed), a bracketed column from nombres, or
// CONVERT(NVARCHAR, [col], n) AS [col] with the same known name on both sides; an empty selection
// is refused.
bool ValorValido(const QString& camposSel, const QStringList& nombres, const QString& clave)
{
    static const QRegularExpression fecha(
        QStringLiteral("^CONVERT\\s*\\(\\s*NVARCHAR\\s*,\\s*\\[((?:[^\\]]|\\]\\])+)\\]\\s*,\\s*\\d+\\s*\\)\\s*AS\\s*\\[((?:[^\\]]|\\]\\])+)\\]$"),
        QRegularExpression::CaseInsensitiveOption);
    // A name in brackets, any "]" in it doubled.
    static const QRegularExpression nombre(QStringLiteral("^\\[((?:[^\\]]|\\]\\])+)\\]$"));
    // Names are compared whole, blanks included: "[No mbre]" names no column "Nombre".
    auto exacto = [](const QString& n) {
        const bool entre = n.size() >= 2 && n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'));
        // One pair of outer brackets is stripped and the case is folded, so "[Nombre]" and
        // "nombre" compare equal.
        return (entre ? n.mid(1, n.size() - 2) : n).toLower();
    };
    QSet<QString> conocidos;
    for (const QString& n : nombres)
        conocidos.insert(exacto(n));
    const QStringList items = ItemsLista(camposSel);
    if (items.isEmpty())
        return false;
    const QString k = clave.trimmed();
    for (const QString& item : items) {
        if (item.compare(k, Qt::CaseInsensitive) == 0
            || item.compare(QLatin1Char('[') + k + QLatin1Char(']'), Qt::CaseInsensitive) == 0)
            continue;
        const auto mf = fecha.match(item);
        if (mf.hasMatch()) {
            if (exacto(mf.captured(1)) != exacto(mf.captured(2)) || !conocidos.contains(exacto(mf.captured(1))))
                return false;
            continue;
        }
        const auto mn = nombre.match(item);
        if (!mn.hasMatch() || !conocidos.contains(exacto(mn.captured(1))))
            return false;
    }
    return true;
}

QString ClaveFormulario(const QString& programa, const QString& lineaComando)
{
    static const char* const secretos[] = {"@server", "@dbname", "@usuario", "@password"};
    QStringList partes = lineaComando.split(QLatin1Char(';'));
    for (QString& p : partes) {
        const qsizetype igual = p.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        const QString clave = p.left(igual).trimmed();
        for (const char* s : secretos)
            if (clave.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
                p = p.left(igual + 1);
    }
    // Cut to 100 characters, so two long command lines that differ only after that point share one
    // key.
    return (programa + partes.join(QLatin1Char(';'))).left(100);
}

// ---------------------------------------------------------------------------------
// The dialog

FrmCampos::FrmCampos(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Form1"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    // Sizes and positions are given in twips and converted to pixels for this widget's screen.
    auto px = [this](int twips) { return plat::twips::ToPixels(twips, this); };
    setFixedSize(px(3645), px(3180));
    Label1 = new QLabel(QStringLiteral("Seleccionar Columnas"), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(px(75), px(60), px(3360), px(390));
    ImgCancelar = new QToolButton(this);
    ImgCancelar->setText(QStringLiteral("×"));
    ImgCancelar->setAutoRaise(true);
    ImgCancelar->setCursor(Qt::PointingHandCursor);
    ImgCancelar->setGeometry(px(3210), 0, px(240), px(240));
    Label2 = new QLabel(QStringLiteral("Control o Mayúscula para selección Múltiple"), this);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(px(60), px(375), px(3360), px(180));
    LstLista = new QListWidget(this);
    LstLista->setGeometry(px(120), px(600), px(3375), px(2175));
    ImgSube = new QToolButton(this);
    ImgSube->setArrowType(Qt::UpArrow);
    ImgSube->setCursor(Qt::PointingHandCursor);
    ImgSube->setGeometry(px(120), px(2880), px(180), px(180));
    ImgBaja = new QToolButton(this);
    ImgBaja->setArrowType(Qt::DownArrow);
    ImgBaja->setCursor(Qt::PointingHandCursor);
    ImgBaja->setGeometry(px(405), px(2880), px(180), px(180));
    CmdAll = new QPushButton(QStringLiteral("Todos"), this);
    CmdAll->setGeometry(px(720), px(2820), px(975), px(315));
    CmdAplica = new QPushButton(QStringLiteral("Aplicar"), this);
    CmdAplica->setGeometry(px(1800), px(2820), px(1575), px(315));
    // The pictures take no focus: the keyboard starts on the list, and Enter applies
    // the operator's own checks ("Todos" only when it holds the focus).
    for (QToolButton* imagen : {ImgCancelar, ImgSube, ImgBaja})
        imagen->setFocusPolicy(Qt::NoFocus);
    CmdAplica->setDefault(true);
    setTabOrder(LstLista, CmdAll);
    setTabOrder(CmdAll, CmdAplica);
    LstLista->setFocus();
    connect(ImgCancelar, &QToolButton::clicked, this, &FrmCampos::ImgCancelar_Click);
    connect(ImgSube, &QToolButton::clicked, this, &FrmCampos::ImgSube_Click);
    connect(ImgBaja, &QToolButton::clicked, this, &FrmCampos::ImgBaja_Click);
    connect(CmdAll, &QPushButton::clicked, this, &FrmCampos::CmdAll_Click);
    connect(CmdAplica, &QPushButton::clicked, this, &FrmCampos::CmdAplica_Click);
    // Centred on the primary screen's available area; without a screen the position is left as it
    // is.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

ListaCampos FrmCampos::leerLista() const
{
    ListaCampos l;
    for (int i = 0; i < LstLista->count(); ++i) {
        l.entradas << LstLista->item(i)->text();
        l.marcadas << (LstLista->item(i)->checkState() == Qt::Checked);
    }
    // The hidden key never appears in the widget, so it is carried over from Form_Load.
    l.claveOculta = claveOculta_;
    return l;
}

void FrmCampos::mostrarLista(const ListaCampos& lista, int seleccion)
{
    LstLista->clear();
    for (int i = 0; i < lista.entradas.size(); ++i) {
        auto* it = new QListWidgetItem(lista.entradas[i], LstLista);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(lista.marcadas.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    // The current row follows the moved entry, so repeated clicks keep moving the same column.
    if (seleccion >= 0 && seleccion < LstLista->count())
        LstLista->setCurrentRow(seleccion);
}

void FrmCampos::Form_Load()
{
    Cancelar = false;
    const ListaCampos l = CargarListaCampos(gCampos, gOrdinalSel, gCamposSel);
    // gCampos is consumed here, so gCampos, gOrdinalSel and gCamposSel must be set before each
    // Form_Load.
    gCampos.clear();
    claveOculta_ = l.claveOculta;
    mostrarLista(l, -1);
}

void FrmCampos::CmdAplica_Click()
{
    Cancelar = false;
    AplicarListaCampos(leerLista(), gCamposSel, gOrdinalSel, gCamposOrden);
    hide();
    accept();
}

void FrmCampos::CmdAll_Click()
{
    for (int i = 0; i < LstLista->count(); ++i)
        LstLista->item(i)->setCheckState(Qt::Checked);
    // Checking every row and applying at once closes the dialog, with no chance to uncheck
    // afterwards.
    CmdAplica_Click();
}

void FrmCampos::ImgSube_Click()
{
    ListaCampos l = leerLista();
    int sel = LstLista->currentRow();
    if (SubirCampo(l, sel))
        mostrarLista(l, sel);
}

void FrmCampos::ImgBaja_Click()
{
    ListaCampos l = leerLista();
    int sel = LstLista->currentRow();
    if (BajarCampo(l, sel))
        mostrarLista(l, sel);
}

void FrmCampos::ImgCancelar_Click() { reject(); }

void FrmCampos::reject()
{
    // Esc reaches this override as well as the × picture, so both leave Cancelar true; only
    // Aplicar clears it.
    Cancelar = true;
    hide();
    QDialog::reject();
}

} // namespace controls
