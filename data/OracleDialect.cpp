// SQL Server text rewritten for Oracle on the program's tokenizer, batch splitter
// and date reader: notes on the tokens first, then one pass that writes them.
#include "data/OracleDialect.h"
#include "platform/AppError.h"
#include "platform/SqlBatch.h"
#include "platform/SqlDates.h"
#include "platform/Vb.h"
#include "platform/brindel/Brindel2.h"

#include <QVarLengthArray>

namespace oracle {

namespace {

using plat::sql::Kw;
using plat::sql::Tok;
using K = plat::sql::TokenKind;

// What a token becomes: text before it, instead of it, after it.
struct Nota {
    // Written before the token, but only when the token is not dropped.
    QString antes;
    // The replacement text, used only when reemplaza is set.
    QString en;
    // Written after the token whether or not the token is dropped.
    QString despues;
    bool reemplaza = false;
};

// Rewrites one statement in three stages. The constructor tokenizes, and analizar walks the tokens
// once, recording a Nota and drop flags per token. escribir then emits the original gaps and
// tokens with those notes applied. The rules only mark tokens and never edit text, so they can be
// combined in a single pass.
class Reescritor {
public:
    explicit Reescritor(QStringView texto) : s(texto)
    {
        // s is a view, so the caller's string must outlive the rewriter.
        plat::sql::tokenize(s, t, false);
        n = int(t.size());
        notas.resize(t.size());
    }

    QString reescribir()
    {
        // Error tokens starting with a quote or with N/n raise an invalid-call error before any
        // rewriting; other Error tokens pass through as written.
        for (const Tok& k : t)
            if (k.kind == K::Error && (s[k.pos] == u'\'' || s[k.pos] == u'N' || s[k.pos] == u'n'))
                throw plat::AppError(plat::err::InvalidProcedureCall,
                                     QStringLiteral("Llamada a procedimiento o argumento no válido"));
        analizar();
        // With no tokens the text comes back unchanged.
        if (n == 0)
            return s.toString();
        QString r;
        r.reserve(s.size() + 64);
        // Leading blanks are kept unless the first token's gap was marked dropped.
        if (!t[0].dropGap)
            r += s.first(t[0].pos);
        escribir(0, n, r);
        // escribir stops at the last token itself, so whatever follows it is taken from the source
        // here.
        const QStringView cola = s.sliced(t[size_t(n - 1)].pos + t[size_t(n - 1)].len);
        // A hint at the very end leaves at most one blank behind.
        r += finSinBloqueo ? (cola.isEmpty() ? QStringView() : QStringView(u" ")) : cola;
        return r;
    }

private:
    QStringView s;
    std::vector<Tok> t;
    std::vector<Nota> notas;
    int n = 0;
    bool finSinBloqueo = false;   // the statement ended in WITH (NOLOCK)

    QStringView tx(int i) const { return s.sliced(t[size_t(i)].pos, t[size_t(i)].len); }
    // es and kw return false for indices out of range, so the rules can probe i-1 or i+3 without
    // their own bounds checks.
    bool es(int i, K k) const { return i >= 0 && i < n && t[size_t(i)].kind == k; }
    bool kw(int i, Kw k) const { return i >= 0 && i < n && t[size_t(i)].kw == k; }
    // A call is a word followed by an opening parenthesis whose match lies beyond it.
    bool llamada(int i) const { return es(i, K::Word) && es(i + 1, K::LParen) && t[size_t(i + 1)].match > i + 1; }
    // True when source text separates token i from the previous one; i must be at least 1.
    bool blancosAntes(int i) const { return t[size_t(i)].pos > t[size_t(i - 1)].pos + t[size_t(i - 1)].len; }

    void reemplazar(int i, const QString& texto)
    {
        notas[size_t(i)].en = texto;
        notas[size_t(i)].reemplaza = true;
    }

    // Marks tokens from desde up to hasta (exclusive) as dropped along with their preceding gaps;
    // their despues notes are still written.
    void quitar(int desde, int hasta)
    {
        for (int k = desde; k < hasta; ++k) {
            t[size_t(k)].drop = true;
            t[size_t(k)].dropGap = true;
        }
    }

    // WITH (NOLOCK) and the blanks around it become one blank.
    void sinBloqueo(int i)
    {
        // Only the exact form WITH ( NOLOCK ) matches; other uses of WITH are left alone.
        if (!(es(i + 1, K::LParen) && kw(i + 2, Kw::Nolock) && es(i + 3, K::RParen)))
            return;
        quitar(i, i + 4);
        // The next token's gap becomes a single blank, so "T WITH (NOLOCK)  WHERE" becomes "T
        // WHERE".
        if (i + 4 < n) {
            t[size_t(i + 4)].dropGap = true;
            notas[size_t(i + 4)].antes = QStringLiteral(" ");
        } else {
            finSinBloqueo = true;
        }
    }

    // SELECT [DISTINCT] TOP n ...  ->  SELECT * FROM (SELECT [DISTINCT] ...) WHERE ROWNUM <= n
    void limiteFilas(int i)
    {
        int j = i + 1;
        const bool distinct = kw(j, Kw::Distinct);
        if (distinct)
            ++j;
        if (!kw(j, Kw::Top))
            return;
        int finCuenta;
        int cuenta;
        // The count is a number token, bare or in parentheses. cuenta indexes the number and
        // finCuenta the last token of the count.
        if (es(j + 1, K::Number))
            finCuenta = cuenta = j + 1;
        else if (es(j + 1, K::LParen) && es(j + 2, K::Number) && es(j + 3, K::RParen))
            cuenta = j + 2, finCuenta = j + 3;
        else
            return;
        // Only plain digit counts qualify, so 10.5 leaves the statement untouched.
        for (const QChar c : tx(cuenta))
            if (!c.isDigit())
                return;
        int cuerpo = finCuenta + 1;
        const bool porcentaje = kw(cuerpo, Kw::Percent);
        if (porcentaje)
            ++cuerpo;
        // A body token must follow and be separated by blanks; otherwise nothing is rewritten.
        if (cuerpo >= n || !blancosAntes(cuerpo))
            return;
        const QString distinto = distinct ? QStringLiteral("DISTINCT ") : QString();
        // Drops DISTINCT, TOP, the count and PERCENT with their gaps. The body's own gap goes too,
        // because the replacement already ends in a blank.
        quitar(i + 1, cuerpo);
        t[size_t(cuerpo)].dropGap = true;
        if (porcentaje) {   // TOP n PERCENT: no row limit to keep
            reemplazar(i, QStringLiteral("SELECT ") + distinto);
            return;
        }
        // For example, SELECT TOP 5 a FROM b becomes SELECT * FROM (SELECT a FROM b) WHERE ROWNUM
        // <= 5.
        reemplazar(i, QStringLiteral("SELECT * FROM (SELECT ") + distinto);
        // The query runs to the parenthesis that closes its level, or to a ";" of its level.
        const int nivel = t[size_t(i)].depth;
        // Without a closing parenthesis or ';' at this level, the query runs to the last token.
        int ultimo = n - 1;
        for (int k = cuerpo; k < n; ++k) {
            if ((es(k, K::RParen) && t[size_t(k)].depth < nivel) || (es(k, K::Semi) && t[size_t(k)].depth == nivel)) {
                ultimo = k - 1;
                break;
            }
        }
        // The limit uses the count's own text, so TOP (10) gives ROWNUM <= 10.
        notas[size_t(ultimo)].despues += QStringLiteral(") WHERE ROWNUM <= ") + tx(cuenta).toString();
    }

    // A strict day-first date literal as TO_DATE, unless it already stands in one.
    void fecha(int i)
    {
        if (es(i - 1, K::LParen) && kw(i - 2, Kw::ToDate))
            return;
        // An N'...' literal has two opening characters to skip and a plain one has one; the -1
        // drops the closing quote.
        const int salto = es(i, K::NString) ? 2 : 1;
        // Only dates with a four-digit year are read; anything else leaves the literal as it is.
        const auto d = plat::sql::readSlashDate(s.sliced(t[size_t(i)].pos + salto, t[size_t(i)].len - salto - 1),
                                                plat::sql::DateOrder::DayFirst, plat::sql::YearDigits::FourOnly);
        if (!d.valid)
            return;
        const QString dia = vb::FormatDate(QDate(d.year, d.month, d.day));
        if (!d.hasTime) {
            reemplazar(i, QStringLiteral("TO_DATE('") + dia + QStringLiteral("','DD/MM/YYYY')"));
            return;
        }
        // Time parts are zero-padded to two digits to fit the HH24:MI:SS mask.
        reemplazar(i, QStringLiteral("TO_DATE('%1 %2:%3:%4','DD/MM/YYYY HH24:MI:SS')")
                          .arg(dia)
                          .arg(d.hour, 2, 10, QLatin1Char('0'))
                          .arg(d.minute, 2, 10, QLatin1Char('0'))
                          .arg(d.second, 2, 10, QLatin1Char('0')));
    }

    // A function renamed; the blanks before its parenthesis go.
    void renombrar(int i, const QString& nombre)
    {
        reemplazar(i, nombre);
        // Dropping the gap before the parenthesis turns LEN (x) into LENGTH(x).
        t[size_t(i + 1)].dropGap = true;
    }

    // CONVERT(NVARCHAR, x[, 103]) -> TO_CHAR(x[, 'DD/MM/YYYY']); CONVERT(INT, x) -> TO_NUMBER(x)
    void convertir(int i)
    {
        // Only NVARCHAR and INT targets followed by a comma are rewritten; other CONVERT calls
        // stay as written.
        const bool texto = kw(i + 2, Kw::Nvarchar);
        if (!(texto || kw(i + 2, Kw::Int)) || !es(i + 3, K::Comma))
            return;
        renombrar(i, texto ? QStringLiteral("TO_CHAR") : QStringLiteral("TO_NUMBER"));
        // Drops the type and its comma with their gaps, leaving the converted value as the first
        // argument.
        quitar(i + 2, i + 4);
        if (texto)
            estilo103(i + 1);
    }

    // The style 103 of TO_CHAR(..., 103) as 'DD/MM/YYYY'.
    void estilo103(int abre)
    {
        // Only numbers whose parent is this parenthesis count, so a 103 inside a nested call is
        // left alone. A top-level 103 in any argument position is replaced.
        for (int k = abre + 1; k < t[size_t(abre)].match; ++k)
            if (t[size_t(k)].parent == abre && es(k, K::Number) && tx(k) == u"103")
                reemplazar(k, QStringLiteral("'DD/MM/YYYY'"));
    }

    void analizar()
    {
        int where = -1;   // the first WHERE followed by a blank
        for (int i = 0; i < n; ++i) {
            const Tok& k = t[size_t(i)];
            switch (k.kind) {
            case K::Word:
                switch (k.kw) {
                case Kw::With: sinBloqueo(i); break;
                case Kw::Select: limiteFilas(i); break;
                case Kw::Where:
                    // where is never reset, so the '' rewrite applies to all text after the first
                    // qualifying WHERE, across later statements too.
                    if (where < 0 && i + 1 < n && blancosAntes(i + 1))
                        where = i;
                    break;
                default:
                    // A name glued to a preceding dot, such as x.LEN(, is not renamed; with a
                    // blank after the dot it is.
                    if (!llamada(i) || (es(i - 1, K::Dot) && !blancosAntes(i)))
                        break;
                    if (k.kw == Kw::Len)
                        renombrar(i, QStringLiteral("LENGTH"));
                    else if (k.kw == Kw::Substring)
                        renombrar(i, QStringLiteral("SUBSTR"));
                    else if (k.kw == Kw::Isnull)
                        renombrar(i, QStringLiteral("NVL"));
                    else if (k.kw == Kw::Convert)
                        convertir(i);
                    else if (k.kw == Kw::ToChar)
                        estilo103(i + 1);
                    break;
                }
                break;
            case K::QName:
                // Only bracketed names change: [a]]b] becomes "a]b", with any double quote
                // doubled. Other quoted names stay as written.
                if (s[k.pos] == u'[') {
                    QString nombre = tx(i).sliced(1, k.len - 2).toString();
                    nombre.replace(QStringLiteral("]]"), QStringLiteral("]"));
                    nombre.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                    reemplazar(i, QLatin1Char('"') + nombre + QLatin1Char('"'));
                }
                break;
            case K::String:
            case K::NString:
                if (!notas[size_t(i)].reemplaza)
                    fecha(i);
                break;
            case K::Op:
                // "= ''" after the first WHERE: IS NULL
                if (where >= 0 && k.len == 1 && s[k.pos] == u'=' && es(i + 1, K::String) && tx(i + 1) == u"''") {
                    // Counts the characters between '=' and the literal. Only none or one space
                    // qualifies, so a line break or two blanks leave it alone.
                    const qsizetype blancos = t[size_t(i + 1)].pos - (k.pos + 1);
                    if (blancos == 0 || (blancos == 1 && s[k.pos + 1] == u' ')) {
                        // The literal is then dropped with its gap, so a='' becomes a IS NULL
                        // followed by a blank; the padding keeps the words apart.
                        reemplazar(i, QStringLiteral(" IS NULL "));
                        quitar(i + 1, i + 2);
                    }
                }
                break;
            default:
                break;
            }
        }
    }

    // CHARINDEX(buscado, texto[, inicio]) -> InStr(texto, buscado[, inicio]), each argument trimmed.
    bool instr(int i, QString& r)
    {
        const int abre = i + 1;
        // Arguments split only at commas whose parent is this parenthesis, so commas in nested
        // calls stay inside their argument.
        const int cierra = t[size_t(abre)].match;
        QVarLengthArray<std::pair<int, int>, 4> args;
        int desde = abre + 1;
        for (int k = abre + 1; k <= cierra; ++k) {
            if (k == cierra || (es(k, K::Comma) && t[size_t(k)].parent == abre)) {
                args.push_back({desde, k});
                desde = k + 1;
            }
        }
        // On false nothing has been written, and escribir then copies CHARINDEX and its arguments
        // unchanged.
        if (args.size() < 2)
            return false;
        // For example, CHARINDEX('a', x, 2) becomes InStr(x, 'a', 2), since escribir omits each
        // argument's leading gap.
        std::swap(args[0], args[1]);
        r += u"InStr(";
        for (int a = 0; a < args.size(); ++a) {
            if (a > 0)
                r += u", ";
            // Each argument goes through escribir, so rewrites inside it still apply.
            escribir(args[a].first, args[a].second, r);
        }
        r += u')';
        // Of the closing parenthesis's notes only despues is kept, which is where a TOP rewrite
        // may have placed its closing text.
        escribirNotaDespues(cierra, r);
        return true;
    }

    void escribirNotaDespues(int i, QString& r) { r += notas[size_t(i)].despues; }

    // Tokens from..to with the blanks between them (not the blanks before the first).
    void escribir(int desde, int hasta, QString& r)
    {
        for (int i = desde; i < hasta; ++i) {
            const Tok& k = t[size_t(i)];
            const Nota& nota = notas[size_t(i)];
            if (i > desde && !k.dropGap)
                r += s.sliced(k.gap, k.pos - k.gap);
            if (k.drop) {
                r += nota.despues;
                continue;
            }
            r += nota.antes;
            // On success the loop jumps to the closing parenthesis, because instr already wrote
            // every token up to it.
            if (k.kw == Kw::Charindex && llamada(i) && instr(i, r)) {
                i = t[size_t(i + 1)].match;
                continue;
            }
            r += nota.reemplaza ? QStringView(nota.en) : tx(i);
            r += nota.despues;
        }
    }
};

} // namespace

QString Reescribir(const QString& valor)
{
    brindel::Utilidades u;
    // Texts of at most one word skip tokenizing. Only a bare LEN, compared with vb::Same after
    // trimming, becomes LENGTH.
    if (u.ContarPalabras(valor) <= 1)
        return vb::Same(vb::Trim(valor), QStringLiteral("LEN")) ? QStringLiteral("LENGTH") : valor;
    return Reescritor(valor).reescribir();
}

std::vector<Paso> PlanScript(const QString& script)
{
    using plat::sql::StatementShape;
    std::vector<Paso> pasos;
    // Each piece becomes one Paso. Transaction control maps to Iniciar, Confirmar or Deshacer, IF
    // [NOT] EXISTS maps to SiExiste, and the rest stays SQL text. Pieces classified as Nothing are
    // skipped.
    const QStringList piezas = plat::sql::splitBatch(script);
    std::vector<Tok> t;
    for (int p = 0; p < piezas.size(); ++p) {
        const QString& pieza = piezas[p];
        plat::sql::tokenize(pieza, t, false);
        // Trailing ';' tokens are trimmed from the body.
        int ultimo = int(t.size());
        while (ultimo > 0 && t[size_t(ultimo - 1)].kind == K::Semi)
            --ultimo;
        const QString cuerpo = plat::sql::textOf(pieza, t, {0, ultimo}).toString();
        const StatementShape forma = plat::sql::classify(t);
        Paso paso;
        switch (forma.kind) {
        case StatementShape::Nothing:
            continue;
        case StatementShape::Begin: paso.tipo = Paso::Iniciar; break;
        case StatementShape::Commit: paso.tipo = Paso::Confirmar; break;
        case StatementShape::Rollback: paso.tipo = Paso::Deshacer; break;
        case StatementShape::Savepoint:
        // Savepoints pass through as plain SQL, keeping the tipo a default Paso has.
        case StatementShape::Sql: paso.sql = cuerpo; break;
        case StatementShape::IfExists:
            paso.tipo = Paso::SiExiste;
            paso.negar = forma.negate;
            paso.condicion = plat::sql::textOf(pieza, t, forma.condition).toString();
            paso.sql = plat::sql::textOf(pieza, t, forma.then).toString();
            // The statement it guards may stand apart, after a ";".
            if (paso.sql.isEmpty() && p + 1 < piezas.size())
                paso.sql = piezas[++p];
            // A condition with nothing to guard produces no step.
            if (paso.sql.isEmpty())
                continue;
            break;
        }
        pasos.push_back(paso);
    }
    return pasos;
}

} // namespace oracle

namespace oracle {

// True when adjacent tokens read SET NOCOUNT, or IF NOT followed by a word starting with EXIST in
// any case, anywhere in the statement.
bool NoSeEjecuta(const QString& sentencia)
{
    std::vector<Tok> t;
    plat::sql::tokenize(sentencia, t, false);
    // Stops one token before the end because each check reads the next token, so a single-token
    // statement never matches.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kw == Kw::Set && t[i + 1].kw == Kw::Nocount)
            return true;
        if (t[i].kw == Kw::If && t[i + 1].kw == Kw::Not && i + 2 < t.size() && t[i + 2].kind == K::Word
            && plat::sql::equalsIgnoringCase(QStringView(sentencia).sliced(t[i + 2].pos, std::min(t[i + 2].len, 5)), "EXIST"))
            return true;
    }
    return false;
}

} // namespace oracle
