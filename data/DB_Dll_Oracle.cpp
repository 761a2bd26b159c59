// The Oracle dialect: statement rewriting and the script runner.
#include "data/DB_Dll.h"
#include "data/DB_Dll_Internal.h"
#include "data/OracleDialect.h"
#include "platform/Vb.h"
#include <QDate>
#include <QRegularExpression>
#include <QTime>

using plat::AppError;

namespace oracle {

namespace {

// For each character: inside a string literal (apostrophes included).
std::vector<bool> mascaraLiterales(const QString& t, bool* cerrado = nullptr)
{
    std::vector<bool> m(size_t(t.size()), false);
    bool dentro = false;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('\'')) {
            if (dentro && i + 1 < t.size() && t[i + 1] == QLatin1Char('\'')) {
                m[size_t(i)] = m[size_t(i + 1)] = true;
                ++i;
                continue;
            }
            m[size_t(i)] = true;
            dentro = !dentro;
            continue;
        }
        m[size_t(i)] = dentro;
    }
    if (cerrado)
        *cerrado = !dentro;
    return m;
}

struct Trozo {
    QString texto;
    bool literal = false;
};

std::vector<Trozo> trozos(const QString& t)
{
    const auto m = mascaraLiterales(t);
    std::vector<Trozo> r;
    int i = 0;
    while (i < t.size()) {
        const bool lit = m[size_t(i)];
        int j = i;
        if (lit) {
            // one literal: from its apostrophe to its closing one
            j = i + 1;
            while (j < t.size()) {
                if (t[j] == QLatin1Char('\'')) {
                    if (j + 1 < t.size() && t[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
        } else {
            while (j < t.size() && !m[size_t(j)])
                ++j;
        }
        r.push_back({t.mid(i, j - i), lit});
        i = j;
    }
    return r;
}

QString unir(const std::vector<Trozo>& ts)
{
    QString r;
    for (const auto& t : ts)
        r += t.texto;
    return r;
}

// Applies a replacement to the text outside string literals.
QString enCodigo(const QString& t, const std::function<QString(const QString&)>& fn)
{
    auto ts = trozos(t);
    for (auto& x : ts)
        if (!x.literal)
            x.texto = fn(x.texto);
    return unir(ts);
}

QString reemplazarRegex(const QString& t, const QRegularExpression& re, const QString& con)
{
    return enCodigo(t, [&](const QString& s) { return QString(s).replace(re, con); });
}

QRegularExpression ci(const QString& patron)
{
    return QRegularExpression(patron, QRegularExpression::CaseInsensitiveOption);
}

// Index just after the parenthesis that closes the one opened before `desde`
// (depth 1 at `desde`), outside literals; -1 when it never closes.
int cierreParentesis(const QString& t, const std::vector<bool>& m, int desde)
{
    int prof = 1;
    for (int i = desde; i < t.size(); ++i) {
        if (m[size_t(i)])
            continue;
        if (t[i] == QLatin1Char('('))
            ++prof;
        else if (t[i] == QLatin1Char(')') && --prof == 0)
            return i + 1;
    }
    return -1;
}

// The first match that does not start inside a string literal (an empty match when none).
QRegularExpressionMatch primeraFueraDeLiterales(const QRegularExpression& re, const QString& t,
                                                const std::vector<bool>& m)
{
    auto it = re.globalMatch(t);
    while (it.hasNext()) {
        auto x = it.next();
        if (!m[size_t(x.capturedStart())])
            return x;
    }
    return {};
}

// SELECT [DISTINCT] TOP n ...  ->  SELECT * FROM (SELECT [DISTINCT] ...) WHERE ROWNUM <= n
QString limiteFilas(QString t)
{
    static const QRegularExpression re = ci(
        QStringLiteral("\\bSELECT\\s+(DISTINCT\\s+)?TOP\\s*(?:\\(\\s*(\\d+)\\s*\\)|(\\d+))(\\s+PERCENT)?\\s+"));
    for (int vuelta = 0; vuelta < 100; ++vuelta) {
        const auto m = mascaraLiterales(t);
        const QRegularExpressionMatch hallado = primeraFueraDeLiterales(re, t, m);
        if (!hallado.hasMatch())
            return t;
        const int inicio = int(hallado.capturedStart());
        const int cuerpo = int(hallado.capturedEnd());
        const QString distinct = hallado.captured(1).isEmpty() ? QString() : QStringLiteral("DISTINCT ");
        const QString n = hallado.captured(2).isEmpty() ? hallado.captured(3) : hallado.captured(2);
        if (!hallado.captured(4).isEmpty()) {   // TOP n PERCENT: no row limit to keep
            t = t.left(inicio) + QStringLiteral("SELECT ") + distinct + t.mid(cuerpo);
            continue;
        }
        // The query runs to the parenthesis that closes its level, or to the end.
        int fin = t.size();
        int prof = 0;
        for (int i = cuerpo; i < t.size(); ++i) {
            if (m[size_t(i)])
                continue;
            if (t[i] == QLatin1Char('('))
                ++prof;
            else if (t[i] == QLatin1Char(')')) {
                if (prof == 0) {
                    fin = i;
                    break;
                }
                --prof;
            } else if (t[i] == QLatin1Char(';') && prof == 0) {
                fin = i;
                break;
            }
        }
        QString resto = t.mid(cuerpo, fin - cuerpo);
        int finResto = resto.size();
        while (finResto > 0 && resto[finResto - 1].isSpace())
            --finResto;
        const QString cola = resto.mid(finResto);
        resto = resto.left(finResto);
        t = t.left(inicio) + QStringLiteral("SELECT * FROM (SELECT ") + distinct + resto
            + QStringLiteral(") WHERE ROWNUM <= ") + n + cola + t.mid(fin);
    }
    return t;
}

// CHARINDEX(buscado, texto[, inicio]) -> InStr(texto, buscado[, inicio])
QString charindex(QString t)
{
    static const QRegularExpression re = ci(QStringLiteral("\\bCHARINDEX\\s*\\("));
    for (int vuelta = 0; vuelta < 100; ++vuelta) {
        const auto m = mascaraLiterales(t);
        const QRegularExpressionMatch hallado = primeraFueraDeLiterales(re, t, m);
        if (!hallado.hasMatch())
            return t;
        const int abre = int(hallado.capturedEnd());
        const int cierra = cierreParentesis(t, m, abre);
        if (cierra < 0)
            return t;
        QStringList args;
        int prof = 0, desde = abre;
        for (int i = abre; i < cierra - 1; ++i) {
            if (m[size_t(i)])
                continue;
            if (t[i] == QLatin1Char('('))
                ++prof;
            else if (t[i] == QLatin1Char(')'))
                --prof;
            else if (t[i] == QLatin1Char(',') && prof == 0) {
                args << t.mid(desde, i - desde);
                desde = i + 1;
            }
        }
        args << t.mid(desde, cierra - 1 - desde);
        QString nuevo;
        if (args.size() >= 2) {
            nuevo = QStringLiteral("InStr(") + args[1].trimmed() + QStringLiteral(", ") + args[0].trimmed();
            for (int k = 2; k < args.size(); ++k)
                nuevo += QStringLiteral(", ") + args[k].trimmed();
            nuevo += QStringLiteral(")");
        } else {
            nuevo = QStringLiteral("InStr(") + args.join(QLatin1Char(',')) + QStringLiteral(")");
        }
        t = t.left(int(hallado.capturedStart())) + nuevo + t.mid(cierra);
    }
    return t;
}

// A literal holding a strict day-first date (with an optional time) as TO_DATE.
QString fechaOracle(const QString& literal)
{
    static const QRegularExpression re(QStringLiteral(
        "^'(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?'$"));
    const auto m = re.match(literal);
    if (!m.hasMatch())
        return QString();
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return QString();
    const QString dia = vb::FormatDate(d);
    if (m.captured(4).isEmpty())
        return QStringLiteral("TO_DATE('") + dia + QStringLiteral("','DD/MM/YYYY')");
    const QTime h(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!h.isValid())
        return QString();
    return QStringLiteral("TO_DATE('") + dia + QLatin1Char(' ') + h.toString(QStringLiteral("HH:mm:ss"))
        + QStringLiteral("','DD/MM/YYYY HH24:MI:SS')");
}

QString fechas(const QString& t)
{
    static const QRegularExpression antes = ci(QStringLiteral("TO_DATE\\s*\\(\\s*$"));
    auto ts = trozos(t);
    QString previo;
    for (auto& x : ts) {
        if (x.literal && !antes.match(previo).hasMatch()) {
            const QString f = fechaOracle(x.texto);
            if (!f.isEmpty()) {
                previo += x.texto;
                x.texto = f;
                continue;
            }
        }
        previo += x.texto;
    }
    return unir(ts);
}

// "= ''" and "=''" after the first WHERE become " IS NULL ".
QString vaciosNulos(const QString& t)
{
    auto ts = trozos(t);
    static const QRegularExpression where = ci(QStringLiteral("WHERE "));
    static const QRegularExpression igual(QStringLiteral("(?<![<>!])= ?$"));
    bool despues = false;
    for (size_t k = 0; k < ts.size(); ++k) {
        auto& x = ts[k];
        if (x.literal)
            continue;
        if (!despues) {
            if (!where.match(x.texto).hasMatch())
                continue;
            despues = true;
        }
        if (k + 1 < ts.size() && ts[k + 1].literal && ts[k + 1].texto == QLatin1String("''")) {
            const auto m = igual.match(x.texto);
            // the "=" must stand after the WHERE of this piece when the WHERE is here
            if (m.hasMatch()) {
                const int whereEn = int(where.match(x.texto).capturedStart());
                if (whereEn < 0 || m.capturedStart() >= whereEn) {
                    x.texto = x.texto.left(int(m.capturedStart())) + QStringLiteral(" IS NULL ");
                    ts[k + 1].texto.clear();
                }
            }
        }
    }
    return unir(ts);
}

// The style 103 of TO_CHAR( ..., 103) as 'DD/MM/YYYY'.
QString estilo103(const QString& t)
{
    const auto m = mascaraLiterales(t);
    static const QRegularExpression re(QStringLiteral("(?<![\\w.])103(?![\\w.])"));
    QString r = t;
    auto it = re.globalMatch(t);
    std::vector<int> posiciones;
    while (it.hasNext()) {
        const auto x = it.next();
        const int p = int(x.capturedStart());
        if (m[size_t(p)])
            continue;
        int abre = -1;
        for (int i = p; i >= 0; --i)
            if (!m[size_t(i)] && t[i] == QLatin1Char('(')) {
                abre = i;
                break;
            }
        if (abre >= 0 && t.left(abre + 1).endsWith(QStringLiteral("TO_CHAR("), Qt::CaseInsensitive))
            posiciones.push_back(p);
    }
    for (auto i = posiciones.rbegin(); i != posiciones.rend(); ++i)
        r = r.left(*i) + QStringLiteral("'DD/MM/YYYY'") + r.mid(*i + 3);
    return r;
}

} // namespace

QString Reescribir(const QString& valor)
{
    brindel::Utilidades u;
    if (u.ContarPalabras(valor) <= 1)
        return vb::Same(vb::Trim(valor), QStringLiteral("LEN")) ? QStringLiteral("LENGTH") : valor;
    bool cerrado = true;
    mascaraLiterales(valor, &cerrado);
    if (!cerrado)
        throw AppError(plat::err::InvalidProcedureCall, QStringLiteral("Llamada a procedimiento o argumento no válido"));

    QString t = valor;
    t = reemplazarRegex(t, ci(QStringLiteral("\\s*\\bwith\\s*\\(\\s*nolock\\s*\\)\\s*")), QStringLiteral(" "));
    // A hint at the very end leaves no blank behind.
    if (!valor.isEmpty() && !valor.back().isSpace())
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
    t = limiteFilas(t);
    t = reemplazarRegex(t, ci(QStringLiteral("(?<![\\w@#$.])LEN\\s*\\(")), QStringLiteral("LENGTH("));
    t = enCodigo(t, [](const QString& s) {
        QString r = s;
        r.replace(QLatin1Char('['), QLatin1Char('"'));
        r.replace(QLatin1Char(']'), QLatin1Char('"'));
        return r;
    });
    t = fechas(t);
    t = charindex(t);
    t = reemplazarRegex(t, ci(QStringLiteral("\\bCONVERT\\s*\\(\\s*NVARCHAR\\s*,")), QStringLiteral("TO_CHAR("));
    t = reemplazarRegex(t, ci(QStringLiteral("\\bCONVERT\\s*\\(\\s*INT\\s*,")), QStringLiteral("TO_NUMBER("));
    t = vaciosNulos(t);
    t = estilo103(t);
    t = reemplazarRegex(t, ci(QStringLiteral("\\bSUBSTRING\\s*\\(")), QStringLiteral("SUBSTR("));
    t = reemplazarRegex(t, ci(QStringLiteral("\\bISNULL\\s*\\(")), QStringLiteral("NVL("));
    return t;
}

std::vector<Paso> PlanScript(const QString& script)
{
    QString t = script;
    t = reemplazarRegex(t, ci(QStringLiteral("\\bSET\\s+NOCOUNT\\s+(ON|OFF)\\b")), QString());
    t = reemplazarRegex(t, ci(QStringLiteral("(^|\\s)GO(?=\\s|$)")), QStringLiteral(" "));
    t = enCodigo(t, [](const QString& s) { return QString(s).replace(QLatin1Char('\r'), QLatin1Char(' ')); });
    t = reemplazarRegex(t, ci(QStringLiteral("\\bBEGIN\\s+TRAN(SACTION)?\\b")), QStringLiteral("SET TRANSACTION"));
    t = reemplazarRegex(t, ci(QStringLiteral("\\bCOMMIT(\\s+TRAN(SACTION)?)?\\b")), QStringLiteral("COMMIT"));
    t = reemplazarRegex(t, ci(QStringLiteral("\\bROLLBACK(\\s+TRAN(SACTION)?)?\\b")), QStringLiteral("ROLLBACK"));

    static const QRegularExpression clave = ci(QStringLiteral(
        "\\b(INSERT\\s|DELETE\\s|UPDATE\\s|CREATE\\s|DROP\\s|ALTER\\s|SET TRANSACTION|COMMIT\\b|ROLLBACK\\b|"
        "IF\\s+NOT\\s+EXIST|IF\\s+EXIST|GRANT\\s)"));
    const auto m = mascaraLiterales(t);
    std::vector<int> inicios;
    {
        int prof = 0;
        int desde = 0;
        auto it = clave.globalMatch(t);
        while (it.hasNext()) {
            const auto x = it.next();
            const int p = int(x.capturedStart());
            for (int i = desde; i < p; ++i) {
                if (m[size_t(i)])
                    continue;
                if (t[i] == QLatin1Char('('))
                    ++prof;
                else if (t[i] == QLatin1Char(')'))
                    --prof;
            }
            desde = p;
            if (!m[size_t(p)] && prof <= 0)
                inicios.push_back(p);
        }
    }
    QStringList piezas;
    for (size_t k = 0; k < inicios.size(); ++k) {
        const int a = inicios[k];
        const int b = k + 1 < inicios.size() ? inicios[k + 1] : int(t.size());
        const QString p = t.mid(a, b - a).trimmed();
        if (!p.isEmpty())
            piezas << p;
    }

    std::vector<Paso> pasos;
    static const QRegularExpression si = ci(QStringLiteral("^IF\\s+(NOT\\s+)?EXISTS?\\s*\\("));
    for (int k = 0; k < piezas.size(); ++k) {
        const QString& p = piezas[k];
        Paso paso;
        if (vb::Same(p, QStringLiteral("SET TRANSACTION"))) {
            paso.tipo = Paso::Iniciar;
        } else if (vb::Same(p, QStringLiteral("COMMIT"))) {
            paso.tipo = Paso::Confirmar;
        } else if (vb::Same(p, QStringLiteral("ROLLBACK"))) {
            paso.tipo = Paso::Deshacer;
        } else if (const auto x = si.match(p); x.hasMatch()) {
            const auto mp = mascaraLiterales(p);
            const int abre = int(x.capturedEnd());
            const int cierra = cierreParentesis(p, mp, abre);
            if (cierra < 0)
                continue;
            paso.tipo = Paso::SiExiste;
            paso.negar = !x.captured(1).isEmpty();
            paso.condicion = p.mid(abre, cierra - 1 - abre).trimmed();
            paso.sql = p.mid(cierra).trimmed();
            if (paso.sql.isEmpty() && k + 1 < piezas.size())
                paso.sql = piezas[++k];
            if (paso.sql.isEmpty())
                continue;
        } else {
            paso.sql = p;
        }
        pasos.push_back(paso);
    }
    return pasos;
}

} // namespace oracle

QString DB_Dll::ORACLE_Dicc(const QString& Valor)
{
    if (!dbdll::EsTextoOracle(gConnString))
        return Valor;
    return oracle::Reescribir(Valor);
}

QString DB_Dll::FiltraSentenciaOracle(QString& Sentencia)
{
    if (vb::Contains(Sentencia, QStringLiteral("SET NOCOUNT")) || vb::Contains(Sentencia, QStringLiteral("IF NOT EXIST")))
        Sentencia.clear();
    return Sentencia;
}

void DB_Dll::EjecutaScriptOracle(QString& Script, long& RecordsAffected)
{
    const auto pasos = oracle::PlanScript(Script);
    Script.clear();
    auto ejecutarUno = [&](const QString& sql) {
        QString s = ORACLE_Dicc(sql);
        FiltraSentenciaOracle(s);
        if (vb::Trim(s).isEmpty())
            return;
        long n = 0;
        gCnn().Execute(s, &n, -1);
        if (n > 0)
            RecordsAffected += n;
    };
    for (const auto& p : pasos) {
        switch (p.tipo) {
        case oracle::Paso::Iniciar: gCnn().Execute(QStringLiteral("BEGIN TRANSACTION")); break;
        case oracle::Paso::Confirmar: gCnn().Execute(QStringLiteral("COMMIT TRANSACTION")); break;
        case oracle::Paso::Deshacer: gCnn().Execute(QStringLiteral("ROLLBACK TRANSACTION")); break;
        case oracle::Paso::Ejecutar: ejecutarUno(p.sql); break;
        case oracle::Paso::SiExiste: {
            ado::Recordset rs;
            rs.Open(ORACLE_Dicc(p.condicion), &gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
            const bool existe = !rs.EOF_();
            rs.Close();
            if (existe != p.negar)
                ejecutarUno(p.sql);
            break;
        }
        }
    }
    ado::ErrorList& errores = gCnn().Errors();
    if (errores.Count() == 1 && errores.Item(0).Number == 265929)
        errores.Clear();
}
