// The client-side recordset: rows read at once, a current row, and updates written
// back to the statement's table.
#include "platform/AdoInternal.h"
#include "platform/SqlTokenizer.h"
#include <algorithm>

namespace ado {

namespace err = plat::err;

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

// Refuses an already open recordset or a missing connection; otherwise the connection runs
// `source` and fills this recordset through openInto. The trailing options argument is ignored.
void Recordset::Open(const QString& source, Connection* activeConnection, int cursorType, int lockType, long)
{
    if (open_)
        detail::Raise(err::ObjectOpen, detail::ObjectOpenText(),
              detail::kRecordsetSource);
    if (!activeConnection)
        detail::Raise(err::ConnectionInvalid, detail::ClosedText(), detail::kRecordsetSource);
    activeConnection->openInto(*this, source, cursorType, lockType);
}

// Replaces every piece of state, so a reopened recordset keeps nothing of its previous rows,
// stream or pending edit. syncFields then loads each Field's Value from row 0, or null for an
// empty set.
void Recordset::Load(const QString& source, Connection* conn, std::vector<Field> columns,
                     std::vector<QVariantList> rows, int cursorType, int lockType)
{
    source_ = source;
    conn_ = conn;
    fields_ = std::move(columns);
    rows_ = std::move(rows);
    cursorType_ = cursorType;
    lockType_ = lockType;
    editMode_ = adEditNone;
    stream_.reset();
    streaming_ = false;
    empty_ = false;
    open_ = true;
    pos_ = 0;   // on the first row; an empty set is both BOF and EOF
    syncFields();
}

// Load runs first because it resets stream_; the stream is stored after it. From here on, rows_
// holds at most the one current row.
void Recordset::LoadStream(const QString& source, Connection* conn, std::vector<Field> columns,
                           std::unique_ptr<detail::RowStream> rows)
{
    Load(source, conn, std::move(columns), {}, adOpenForwardOnly, adLockReadOnly);
    stream_ = std::move(rows);
    streaming_ = true;
    moved_ = false;
    // Reads the first row. empty_ records whether the set had no rows at all, and it stays fixed
    // for BOF.
    fetch();
    empty_ = rows_.empty();
}

// The next row of a stream becomes the current one (none at the end); `skip`
// rows before it are stepped over without being read.
void Recordset::fetch(long skip)
{
    QVariantList row;
    ErrorInfo e;
    // Short-circuit order: skipping is tried only for a positive `skip`, and next runs only if
    // skipping succeeded. A missing stream_ yields no row and no error.
    const bool got = stream_ && (skip <= 0 || stream_->skip(skip, e)) && stream_->next(row, e);
    // The buffer is emptied before anything can be raised, so after a failed read the recordset is
    // at EOF.
    rows_.clear();
    if (got)
        rows_.push_back(std::move(row));
    pos_ = 0;
    syncFields();
    if (e.Number == 0)
        return;
    // On error the stream is dropped, so later fetches find no row. The error replaces the
    // connection's Errors, a lost link marks a still-open connection lost, and then it is raised.
    stream_.reset();
    if (conn_) {
        conn_->errors_.Clear();
        conn_->errors_.Add(e);
        if (detail::IsLostConnection(e) && conn_->d->open())
            conn_->d->markLost();
    }
    detail::Raise(e.Number, e.Description, e.Source);
}

// A cursor read row by row cannot go back.
void Recordset::requireForward() const
{
    if (streaming_)
        detail::Raise(err::ProviderNotSupported,
                      QStringLiteral("El conjunto de registros es de solo avance: no puede volver hacia atrás."),
                      detail::kRecordsetSource);
}

void Recordset::requireOpen() const
{
    if (!open_)
        detail::Raise(err::ObjectClosed, detail::ObjectClosedText(),
              detail::kRecordsetSource);
}

void Recordset::requireCurrent() const
{
    requireOpen();
    // A position outside 0..size-1 is BOF (-1) or EOF (size). Any row-bound operation there raises
    // 3021.
    if (pos_ < 0 || pos_ >= long(rows_.size()))
        detail::Raise(3021, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación solicitada "
                                   "requiere un registro actual."),
              detail::kRecordsetSource);
}

void Recordset::syncFields()
{
    // original_ is the snapshot EditMode and Update compare against. Assigning a Field's Value
    // after this point is what makes an edit pending.
    const bool current = pos_ >= 0 && pos_ < long(rows_.size());
    for (size_t c = 0; c < fields_.size(); ++c)
        fields_[c].Value = current ? rows_[size_t(pos_)][int(c)] : QVariant();
    original_ = current ? rows_[size_t(pos_)] : QVariantList();
}

void Recordset::Close()
{
    requireOpen();
    // Closing is refused while AddNew or a changed field is pending. Update or CancelUpdate must
    // come first.
    if (EditMode() != adEditNone)
        detail::Raise(err::OperationNotAllowed, QStringLiteral("La operación no está permitida en este contexto."), detail::kRecordsetSource);
    open_ = false;
    stream_.reset();
    streaming_ = false;
    rows_.clear();
    fields_.clear();
    original_.clear();
}

bool Recordset::BOF() const
{
    requireOpen();
    // A stream never moves before its first row, so BOF is true only for a set that was empty from
    // the start.
    if (streaming_)
        return empty_;
    // pos_ becomes -1 after MovePrevious from the first row, or after Move with a negative count.
    return rows_.empty() || pos_ < 0;
}

bool Recordset::EOF_() const
{
    requireOpen();
    // For a stream this is true once the buffer is empty, meaning the stream ended or failed.
    return rows_.empty() || pos_ >= long(rows_.size());
}

// Gives -1 for a closed or streamed set rather than raising, since a stream's total is not known.
long Recordset::RecordCount() const { return open_ && !streaming_ ? long(rows_.size()) : -1; }

long Recordset::AbsolutePosition() const
{
    requireOpen();
    // One-based: pos_ 0 gives 1. Off-row positions and streams give -1.
    if (streaming_ || rows_.empty() || pos_ < 0 || pos_ >= long(rows_.size()))
        return -1;
    return pos_ + 1;
}

void Recordset::MoveFirst()
{
    requireOpen();
    if (streaming_) {
        // Still on the first row (or an empty set): nothing to do.
        if (empty_ || (stream_ && !moved_))
            return;
        requireForward();
    }
    pos_ = 0;
    syncFields();
}

void Recordset::MoveLast()
{
    requireOpen();
    requireForward();
    // On an empty set this lands on pos_ 0, which is EOF.
    pos_ = rows_.empty() ? 0 : long(rows_.size()) - 1;
    syncFields();
}

void Recordset::MoveNext()
{
    // At EOF this raises 3021 through requireCurrent. EOF_ also raises if the recordset is closed.
    if (EOF_())
        requireCurrent();
    if (streaming_) {
        moved_ = true;
        fetch();
        return;
    }
    ++pos_;
    syncFields();
}

void Recordset::MovePrevious()
{
    // A stream reaches requireForward and raises. For a buffered set, moving from row 0 gives -1,
    // which is BOF.
    if (BOF())
        requireCurrent();
    requireForward();
    --pos_;
    syncFields();
}

void Recordset::Move(long rows)
{
    requireOpen();
    if (streaming_) {
        // Negative counts raise and zero does nothing. A positive n skips n-1 rows and reads the
        // nth, so Move(3) steps over two rows and makes the third current. At EOF nothing happens.
        if (rows < 0)
            requireForward();
        if (rows > 0 && !EOF_()) {
            moved_ = true;
            fetch(rows - 1);
        }
        return;
    }
    // Keeps pos_ between BOF and EOF. With 5 rows at pos_ 3, Move(10) gives 5 (EOF) and Move(-10)
    // gives -1 (BOF).
    pos_ = std::clamp<long>(pos_ + rows, -1, long(rows_.size()));
    syncFields();
}

int Recordset::FieldCount() const
{
    requireOpen();
    return int(fields_.size());
}

Field& Recordset::Fields(int index)
{
    requireOpen();
    if (index < 0 || index >= int(fields_.size()))
        detail::Raise(err::ItemNotFound, QStringLiteral("No se encontró el elemento en la colección correspondiente al nombre "
                                                "o al ordinal solicitado."),
              detail::kRecordsetSource);
    return fields_[size_t(index)];
}

bool Recordset::HasField(const QString& name) const
{
    // Case-insensitive but untrimmed, and it works on a closed set, where fields_ is empty and the
    // answer is false.
    for (const auto& f : fields_)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Field& Recordset::Fields(const QString& name)
{
    requireOpen();
    // Surrounding spaces are ignored and the first case-insensitive match wins. The error text
    // shows the name as given.
    const QString wanted = name.trimmed();
    for (auto& f : fields_)
        if (f.Name.compare(wanted, Qt::CaseInsensitive) == 0)
            return f;
    detail::Raise(err::ItemNotFound, QStringLiteral("No se encontró el elemento en la colección correspondiente al nombre o al "
                                            "ordinal solicitado (%1).").arg(name),
          detail::kRecordsetSource);
}

void Recordset::AddNew()
{
    requireOpen();
    // Streamed sets are always read-only, since LoadStream opens them with adLockReadOnly.
    if (lockType_ == adLockReadOnly)
        detail::Raise(err::ProviderNotSupported, QStringLiteral("El conjunto de registros es de solo lectura."), detail::kRecordsetSource);
    editMode_ = adEditAdd;
    // original_ is left alone, so CancelUpdate can bring back the row that was current before
    // AddNew.
    for (auto& f : fields_)
        f.Value = QVariant();
}

void Recordset::CancelUpdate()
{
    requireOpen();
    // Restores every Field from the current row, discarding both an AddNew and any changed values.
    editMode_ = adEditNone;
    syncFields();
}

namespace {
// The single table a "select ... from <table>" reads: the name after the
// statement's own FROM (not one in a literal, a comment or a sub-query), its
// parts unquoted, "dbo." left out.
QString sourceTable(const QString& source)
{
    using plat::sql::TokenKind;
    std::vector<plat::sql::Tok> t;
    plat::sql::tokenize(source, t, false);
    size_t i = 0;
    // Finds the first FROM at the statement's top level (parent -1). Without one, i ends at the
    // last token and the result is empty.
    while (i < t.size() && !(t[i].kw == plat::sql::Kw::From && t[i].parent == -1))
        ++i;
    QStringList parts;
    // Name parts alternate with dots, so i advances by two. The loop stops at the first part that
    // no dot follows.
    for (++i; i < t.size() && (t[i].kind == TokenKind::Word || t[i].kind == TokenKind::QName); i += 2) {
        QString part = QStringView(source).sliced(t[i].pos, t[i].len).toString();
        if (t[i].kind == TokenKind::QName) {
            const QString close = part.startsWith(QLatin1Char('[')) ? QStringLiteral("]") : QStringLiteral("\"");
            // Strips the brackets or double quotes and turns a doubled closing mark into one:
            // [a]]b] becomes a]b.
            part = part.mid(1, part.size() - 2).replace(close + close, close);
        }
        parts << part;
        if (i + 1 >= t.size() || t[i + 1].kind != TokenKind::Dot)
            break;
    }
    // "dbo" is dropped only as a prefix, so "dbo.Orders" gives "Orders" but a table named dbo
    // stays.
    if (parts.size() > 1 && parts.front().compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    return parts.join(QLatin1Char('.'));
}

QString quoteName(const QString& n)
{
    QString q = n;
    // Doubling ] keeps a name containing it inside one bracketed identifier: a]b becomes [a]]b].
    q.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + q + QLatin1Char(']');
}
} // namespace

void Recordset::Update()
{
    requireOpen();
    const int mode = EditMode();
    // With no pending edit there is nothing to write, and Update simply returns.
    if (mode == adEditNone)
        return;
    if (lockType_ == adLockReadOnly)
        detail::Raise(err::ProviderNotSupported, QStringLiteral("El conjunto de registros es de solo lectura."), detail::kRecordsetSource);
    const QString table = sourceTable(source_);
    // An empty table name means no top-level FROM was found.
    if (table.isEmpty() || !conn_)
        detail::Raise(err::ProviderNotSupported, QStringLiteral("No se puede actualizar este conjunto de registros."), detail::kRecordsetSource);

    QStringList names, marks, written;
    QVariantList binds;
    QString sql;
    if (mode == adEditAdd) {
        for (const auto& f : fields_) {
            // Null fields are left out of the INSERT, so the table's own defaults apply to them.
            if (f.Value.isNull())
                continue;
            names << quoteName(f.Name);
            written << f.Name;
            marks << QStringLiteral("?");
            binds << f.Value;
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        QStringList where;
        QVariantList whereBinds;
        for (size_t c = 0; c < fields_.size(); ++c) {
            // The second test also counts a change to or from null as a change.
            if (fields_[c].Value != original_[int(c)] || fields_[c].Value.isNull() != original_[int(c)].isNull()) {
                names << quoteName(fields_[c].Name) + QStringLiteral(" = ?");
                written << fields_[c].Name;
                binds << fields_[c].Value;
            }
            // The WHERE clause matches every column by its original value, null ones with IS NULL.
            // Double and single columns are left out of the match.
            if (original_[int(c)].isNull()) {
                where << quoteName(fields_[c].Name) + QStringLiteral(" IS NULL");
            } else if (conn_->d->translate && original_[int(c)].typeId() == QMetaType::QDateTime) {
                // The store keeps a date as text in any of its forms ("2024-03-15",
                // "2024-03-15T10:20:30.5"): the row is found by the moment it holds.
                where << QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', %1) = strftime('%Y-%m-%d %H:%M:%f', ?)")
                             .arg(quoteName(fields_[c].Name));
                whereBinds << original_[int(c)];
            } else if (fields_[c].Type != adDouble && fields_[c].Type != adSingle) {
                where << quoteName(fields_[c].Name) + QStringLiteral(" = ?");
                whereBinds << original_[int(c)];
            }
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(quoteName(table), names.join(QLatin1Char(',')), where.join(QStringLiteral(" AND ")));
        // SET values are bound before WHERE values, in the same order as their ? marks in the
        // text.
        binds << whereBinds;
    }
    conn_->errors_.Clear();
    conn_->requireOpen();
    Connection::Impl& d = *conn_->d;
    // When translating, bound values that boundTooLong rejects for their written columns raise a
    // truncation error before anything runs.
    if (d.translate && d.boundTooLong(table, written, binds)) {
        const ErrorInfo e = detail::Truncation();
        conn_->errors_.Add(e);
        detail::Raise(e.Number, e.Description, e.Source);
    }
    QString text = sql;
    if (d.translate)
        text = plat::bridge::Rewrite(sql, d.hints);
    detail::Result r;
    ErrorInfo e;
    if (!d.runOne(text, binds, r, e)) {
        conn_->errors_.Add(e);
        detail::Raise(e.Number, e.Description, e.Source);
    }
    // An UPDATE that touched no row means the row's read values no longer match. INSERTs are not
    // checked this way.
    if (mode != adEditAdd && r.affected == 0) {
        ErrorInfo lost{-2147217864, QStringLiteral("No se puede encontrar la fila para actualizar. Algunos valores "
                                                   "pueden haber cambiado desde que se leyó por última vez."),
                       detail::kProviderSource, QStringLiteral("HY000"), 0};
        conn_->errors_.Add(lost);
        detail::Raise(lost.Number, lost.Description, lost.Source);
    }
    // After a failure none of this runs, so the edit and the field values stay for a retry or
    // CancelUpdate.
    QVariantList row;
    for (const auto& f : fields_)
        row << f.Value;
    if (mode == adEditAdd) {
        rows_.push_back(row);
        // An added row is appended to the buffer and becomes current.
        pos_ = long(rows_.size()) - 1;
    } else {
        rows_[size_t(pos_)] = row;
    }
    editMode_ = adEditNone;
    // The written values become the new snapshot, so EditMode reads none again.
    original_ = row;
}

int Recordset::EditMode() const
{
    // Only AddNew is tracked by a flag. In-progress editing is worked out each time by comparing
    // the fields with original_.
    if (editMode_ == adEditAdd)
        return adEditAdd;
    if (!open_ || pos_ < 0 || pos_ >= long(rows_.size()))
        return adEditNone;
    for (size_t c = 0; c < fields_.size(); ++c) {
        if (fields_[c].Value != original_[int(c)] || fields_[c].Value.isNull() != original_[int(c)].isNull())
            return adEditInProgress;
    }
    return adEditNone;
}

} // namespace ado
