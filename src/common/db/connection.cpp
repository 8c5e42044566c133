/*
 * Runs SQL with named binds over a libpq connection and turns the answers into typed values, by
 * row or by column. query, queryTable, execute and queryValue go through run(), which translates
 * the names, converts the binds and then either takes an answer read ahead or sends the statement
 * and waits. For read-ahead, sendAhead hands over the front of the queue, settleAhead collects its
 * answer and takeAhead matches it against the next run. A connection carries one command at a
 * time, so a new statement must first deal with the early answer. checkResult turns failures into
 * exceptions.
 */
#include "connection.h"

#include "column_store.h"
#include "error.h"
#include "named_params.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zepra::db {
namespace {

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string field(const PGresult* r, int code) {
    const char* v = PQresultErrorField(r, code);
    return v ? v : "";
}

struct ResultGuard {
    PGresult* r;
    ~ResultGuard() { PQclear(r); }
};

[[noreturn]] void throwFromConnection(PGconn* conn) {
    std::string msg = conn ? PQerrorMessage(conn) : "sem conexão com o banco de dados";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    throw ConnectionError(msg.empty() ? "falha na conexão com o banco de dados" : msg, "08006");
}

// On success the result stays the caller's. On failure it is freed here, because callers have no
// guard around it yet when they check; the texts are therefore copied out before PQclear.
void checkResult(PGconn* conn, PGresult* r) {
    if (!r) throwFromConnection(conn);
    auto st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
    std::string sqlstate = field(r, PG_DIAG_SQLSTATE);
    std::string primary = field(r, PG_DIAG_MESSAGE_PRIMARY);
    if (primary.empty()) primary = PQresultErrorMessage(r);
    std::string detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    std::string hint = field(r, PG_DIAG_MESSAGE_HINT);
    // A lost connection gives a result without SQLSTATE, and then the connection's own message is
    // reported, as a ConnectionError. An error that has a SQLSTATE keeps it, even if the
    // connection is down as well.
    if (sqlstate.empty() && PQstatus(conn) == CONNECTION_BAD) {
        PQclear(r);
        throwFromConnection(conn);
    }
    PQclear(r);
    throwDbError(primary, sqlstate, detail, hint);
}

QueryResult convert(PGresult* r) {
    QueryResult out;
    const int nf = PQnfields(r);
    const int nr = PQntuples(r);
    out.columns.reserve(nf);
    for (int c = 0; c < nf; ++c) {
        Oid t = PQftype(r, c);
        out.columns.push_back({QString::fromUtf8(PQfname(r, c)), t, kindOfType(t)});
    }
    out.rows.resize(static_cast<size_t>(nr));
    for (int i = 0; i < nr; ++i) {
        auto& row = out.rows[static_cast<size_t>(i)];
        row.reserve(nf);
        for (int c = 0; c < nf; ++c) {
            if (PQgetisnull(r, i, c))
                row.push_back(nullOf(out.columns[static_cast<size_t>(c)].kind));
            else
                row.push_back(fromText(PQgetvalue(r, i, c), PQgetlength(r, i, c),
                                       out.columns[static_cast<size_t>(c)].type));
        }
    }
    // The count comes as text and is empty for commands without one. libpq also fills it for
    // SELECT, so affected is then the number of rows returned.
    const char* tuples = PQcmdTuples(r);
    out.affected = (tuples && *tuples) ? std::atoll(tuples) : 0;
    return out;
}

bool conhecida(const std::string& palavra) {
    PQconninfoOption* opcoes = PQconndefaults();
    bool achou = false;
    for (PQconninfoOption* o = opcoes; o && o->keyword; ++o)
        if (palavra == o->keyword) achou = true;
    PQconninfoFree(opcoes);
    return achou;
}

// What is wrong with a connection string that libpq refuses to parse, without a fragment of
// it: libpq's own message quotes the text around the fault, which may be the password.
std::string motivoConninfoInvalido(const std::string& texto) {
    if (texto.rfind("postgresql://", 0) == 0 || texto.rfind("postgres://", 0) == 0)
        return "a URI de conexão é inválida (caractere ou parâmetro não aceito)";
    // Walks the keyword=value pairs and reports a fault by its position. For "host=db port" the
    // second word runs to the end of the text without a "=", so the message names the 2nd keyword.
    size_t i = 0, n = texto.size(), ordem = 0;
    auto espaco = [&](size_t k) { return std::isspace(static_cast<unsigned char>(texto[k])) != 0; };
    while (true) {
        while (i < n && espaco(i)) ++i;
        if (i >= n) break;
        ++ordem;
        const size_t inicio = i;
        while (i < n && texto[i] != '=' && !espaco(i)) ++i;
        const std::string palavra = texto.substr(inicio, i - inicio);
        while (i < n && espaco(i)) ++i;
        if (i >= n || texto[i] != '=')
            return "falta o \"=\" depois da " + std::to_string(ordem) + "ª palavra-chave";
        ++i;
        while (i < n && espaco(i)) ++i;
        if (i < n && texto[i] == '\'') {
            ++i;
            while (i < n && texto[i] != '\'') i += texto[i] == '\\' ? 2 : 1;
            // A backslash skips two characters, so an escaped quote does not end the value. When
            // it is the last character, i ends at n + 1, which is why the end is tested with >=
            // and not ==.
            if (i >= n) return "uma aspa simples do valor da " + std::to_string(ordem) + "ª opção não foi fechada";
            ++i;
        } else {
            while (i < n && !espaco(i)) i += texto[i] == '\\' ? 2 : 1;
        }
        if (!conhecida(palavra))
            return "a " + std::to_string(ordem) + "ª palavra-chave não é uma opção de conexão conhecida";
    }
    return "o texto não é uma cadeia de conexão válida";
}

void convertInto(PGresult* r, detail::ColumnTable& out) {
    const int nf = PQnfields(r);
    const int nr = PQntuples(r);
    std::vector<Column> columns;
    columns.reserve(nf);
    for (int c = 0; c < nf; ++c) {
        Oid t = PQftype(r, c);
        columns.push_back({QString::fromUtf8(PQfname(r, c)), t, kindOfType(t)});
    }
    // Filled apart and moved into out at the end, so an exception midway leaves the caller's table
    // as it was.
    detail::ColumnTable table;
    table.reset(std::move(columns));
    std::vector<QVariant> nulls;
    for (int c = 0; c < nf; ++c) {
        table.cells[static_cast<size_t>(c)].reserve(static_cast<size_t>(nr));
        nulls.push_back(nullOf(table.columns[static_cast<size_t>(c)].kind));
    }
    // row by row: the result is laid out by row, and walking it by column misses the cache
    for (int i = 0; i < nr; ++i)
        for (int c = 0; c < nf; ++c) {
            detail::ColumnStore& cells = table.cells[static_cast<size_t>(c)];
            if (PQgetisnull(r, i, c))
                cells.append(nulls[static_cast<size_t>(c)], table.strings);
            else
                cells.append(fromText(PQgetvalue(r, i, c), PQgetlength(r, i, c),
                                      table.columns[static_cast<size_t>(c)].type),
                             table.strings);
        }
    // The cells were appended to the columns directly, not through appendRow, so the row count is
    // set by hand.
    table.rows = static_cast<size_t>(nr);
    out = std::move(table);
}

} // namespace

Params::Params(std::initializer_list<std::pair<std::string, QVariant>> values) {
    for (const auto& [name, value] : values) set(name, value);
}

Params& Params::set(const std::string& name, const QVariant& value) {
    std::string key = upper(name);
    // ":id", "id" and "ID" all end up under the key ID. get() compares exactly, so its argument
    // must already be upper case and without the colon.
    if (!key.empty() && key[0] == ':') key.erase(0, 1);
    for (auto& [n, v] : values_)
        if (n == key) {
            v = value;
            return *this;
        }
    values_.emplace_back(std::move(key), value);
    return *this;
}

bool Params::contains(const std::string& name) const {
    std::string key = upper(name);
    return std::any_of(values_.begin(), values_.end(), [&](const auto& p) { return p.first == key; });
}

const QVariant& Params::get(const std::string& upperName) const {
    for (const auto& [n, v] : values_)
        if (n == upperName) return v;
    throw UsageError("parâmetro :" + upperName + " sem valor");
}

int QueryResult::columnIndex(const QString& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

QVariant QueryResult::oneValue() const {
    if (rows.size() != 1 || columns.empty())
        throw UsageError("esperada uma linha, vieram " + std::to_string(rows.size()));
    return rows[0][0];
}

Connection Connection::open(const std::string& conninfo) {
    char* erroAnalise = nullptr;
    // Parsed first just to learn whether it is valid: PQconnectdb would answer a malformed string
    // with the same kind of quoting message. The parser's message is freed unread.
    if (PQconninfoOption* analisada = PQconninfoParse(conninfo.c_str(), &erroAnalise)) {
        PQconninfoFree(analisada);
    } else {
        PQfreemem(erroAnalise);
        throw ConnectionError("Não foi possível conectar ao banco de dados: cadeia de conexão "
                              "malformada: " + motivoConninfoInvalido(conninfo) +
                              " (o texto não é repetido aqui porque pode conter a senha; use "
                              "palavra=valor separados por espaços, com aspas simples em valores "
                              "com espaços, ou uma URI postgresql://)",
                              "08001");
    }
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (!c || PQstatus(c) != CONNECTION_OK) {
        // A failed attempt usually still returns an object, which holds the message and must be
        // finished; the message is copied before that.
        std::string msg = c ? PQerrorMessage(c) : "sem memória";
        if (c) PQfinish(c);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        throw ConnectionError("Não foi possível conectar ao banco de dados: " + msg, "08001");
    }
    // Column names are decoded with fromUtf8, so the server has to send UTF-8.
    PQsetClientEncoding(c, "UTF8");
    // server notices (RAISE NOTICE, "does not exist, skipping") are not the user's business
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    Connection out;
    out.conn_ = c;
    out.owned_ = true;
    return out;
}

Connection Connection::adopt(PGconn* foreign) {
    if (!foreign || PQstatus(foreign) != CONNECTION_OK)
        throw ConnectionError("a conexão recebida não está aberta", "08003");
    Connection out;
    out.conn_ = foreign;
    out.owned_ = false;
    return out;
}

Connection::Connection() = default;

// The read-ahead state moves with the handle, because a statement in flight belongs to that
// PGconn. The source is left closed, so its destructor has nothing to finish.
Connection::Connection(Connection&& other) noexcept
    : conn_(std::exchange(other.conn_, nullptr)), owned_(std::exchange(other.owned_, false)),
      ahead_(std::move(other.ahead_)), counts_(other.counts_) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        conn_ = std::exchange(other.conn_, nullptr);
        owned_ = std::exchange(other.owned_, false);
        ahead_ = std::move(other.ahead_);
        counts_ = other.counts_;
    }
    return *this;
}

Connection::~Connection() { close(); }

void Connection::requireOpen() const {
    if (!conn_) throw ConnectionError("sem conexão com o banco de dados", "08003");
}

QueryResult Connection::query(const std::string& sql, const Params& params) const {
    PGresult* r = run(sql, params);
    ResultGuard guard{r};
    return convert(r);
}

namespace {

// What PQexecParams and PQsendQueryParams take, pointing into `values`.
struct Wire {
    // Raw pointers into the strings of the values given, which must stay alive and unchanged until
    // the libpq call has returned.
    std::vector<const char*> data;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;

    explicit Wire(const std::vector<ParamValue>& values)
        : data(values.size()), lengths(values.size()), formats(values.size()), types(values.size()) {
        for (size_t i = 0; i < values.size(); ++i) {
            data[i] = values[i].data ? values[i].data->c_str() : nullptr;
            lengths[i] = values[i].data ? static_cast<int>(values[i].data->size()) : 0;
            formats[i] = values[i].binary ? 1 : 0;
            types[i] = values[i].type;
        }
    }
    int count() const { return static_cast<int>(data.size()); }
};

std::vector<ParamValue> wireValues(const TranslatedSql& t, const Params& params) {
    std::vector<ParamValue> values;
    values.reserve(t.names.size());
    for (const auto& name : t.names) values.push_back(toParam(params.get(name)));
    return values;
}

// Type and format count as well as the data: the same text bound as another type may give another
// answer.
bool sameValues(const std::vector<ParamValue>& a, const std::vector<ParamValue>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].data != b[i].data || a[i].type != b[i].type || a[i].binary != b[i].binary)
            return false;
    return true;
}

} // namespace

// Goes through three states: idle (sent false), in flight (sent true) and settled (both true, the
// answer kept here until taken or dropped). The answer belongs to the front of the queue, so that
// statement must stay there until the answer is dealt with.
struct Connection::Ahead {
    struct Statement {
        std::string sql;  // as the caller wrote it, to match its run
        std::string text; // translated, as sent
        std::vector<ParamValue> values;
    };
    std::vector<Statement> queue;  // queue[0] is with the server when `sent`
    bool sent = false;
    bool settled = false;
    PGresult* answer = nullptr;  // once settled; null when the connection failed

    void clearAnswer() noexcept {
        if (answer) PQclear(answer);
        answer = nullptr;
        settled = false;
        sent = false;
    }
};

void Connection::readAhead(const std::string& sql, const Params& params) const {
    requireOpen();
    TranslatedSql t = translateNamedParams(sql);
    // The binds are converted now, so later changes to params do not reach the server. Moving
    // t.text first does no harm because wireValues reads just t.names.
    Ahead::Statement st{sql, std::move(t.text), wireValues(t, params)};
    if (!ahead_) ahead_ = std::make_unique<Ahead>();
    ahead_->queue.push_back(std::move(st));
    sendAhead();
}

void Connection::sendAhead() const {
    // Does nothing while a statement is in flight or its answer is still kept, as sent stays true
    // until clearAnswer.
    if (!ahead_ || ahead_->sent || ahead_->queue.empty()) return;
    const Ahead::Statement& st = ahead_->queue.front();
    const Wire w(st.values);
    // Returns once the statement is handed over, without waiting for its rows. The last 0 asks for
    // results as text, the form fromText reads.
    if (PQsendQueryParams(conn_, st.text.c_str(), w.count(), w.types.data(), w.data.data(),
                          w.lengths.data(), w.formats.data(), 0)) {
        ahead_->sent = true;
    } else {
        // the statement's own run will say what is wrong
        ahead_->queue.clear();
    }
}

void Connection::settleAhead() const noexcept {
    if (!ahead_ || !ahead_->sent || ahead_->settled) return;
    // Blocks until the statement has finished. libpq refuses another PQsendQueryParams until
    // PQgetResult has returned null, so the loop below drains and frees whatever follows the first
    // result.
    ahead_->answer = PQgetResult(conn_);
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    ahead_->settled = true;
}

PGresult* Connection::takeAhead(const std::string& sql, const std::vector<ParamValue>& values) const {
    if (!ahead_ || !ahead_->sent) return nullptr;
    settleAhead();
    const Ahead::Statement& st = ahead_->queue.front();
    if (st.sql == sql && sameValues(st.values, values)) {
        PGresult* r = std::exchange(ahead_->answer, nullptr);
        ahead_->clearAnswer();
        ahead_->queue.erase(ahead_->queue.begin());
        ++counts_.taken;
        // After a failure the rest of the queue is dropped before checkResult frees r and throws,
        // so nothing more is sent behind the failed statement.
        if (!r || PQresultStatus(r) == PGRES_FATAL_ERROR) ahead_->queue.clear();
        checkResult(conn_, r);
        sendAhead();  // the next one runs while the caller converts this answer
        return r;
    }
    ++counts_.discarded;
    PGresult* r = std::exchange(ahead_->answer, nullptr);
    ahead_->clearAnswer();
    ahead_->queue.clear();
    // an early statement that failed inside a transaction has aborted it: say why
    if (r && PQresultStatus(r) == PGRES_FATAL_ERROR &&
        PQtransactionStatus(conn_) == PQTRANS_INERROR)
        checkResult(conn_, r);
    // Reached with a failed answer too, when it did not leave a transaction aborted: the statement
    // now asked for can still run, so that failure is not reported.
    if (r) PQclear(r);
    return nullptr;
}

void Connection::dropReadAhead() const noexcept {
    if (!ahead_) return;
    // Settling leaves sent true, so the answer is still counted as discarded below. Statements
    // that were queued but not sent are not counted.
    if (conn_) settleAhead();
    if (ahead_->sent) ++counts_.discarded;
    ahead_->clearAnswer();
    ahead_->queue.clear();
}

// Drops everything queued on the connection, including statements queued before the scope began.
// conn_ is a reference, so the connection must outlive the scope.
ReadAheadScope::~ReadAheadScope() { conn_.dropReadAhead(); }

void Connection::close() {
    // an adopted connection goes back with nothing pending; ours is simply closed
    if (conn_ && !owned_) dropReadAhead();
    // Ahead has no destructor that frees the answer, so reset() alone would leak it.
    if (ahead_) ahead_->clearAnswer();
    ahead_.reset();
    if (conn_ && owned_) PQfinish(conn_);
    conn_ = nullptr;
    owned_ = false;
}

PGresult* Connection::run(const std::string& sql, const Params& params) const {
    requireOpen();
    TranslatedSql t = translateNamedParams(sql);
    // Converted before the early answer is looked at: takeAhead compares these values, and a bind
    // without a value throws while the queue is still intact.
    const std::vector<ParamValue> values = wireValues(t, params);
    if (PGresult* early = takeAhead(sql, values)) return early;
    const Wire w(values);
    PGresult* r = PQexecParams(conn_, t.text.c_str(), w.count(), w.types.data(), w.data.data(),
                               w.lengths.data(), w.formats.data(), 0);
    checkResult(conn_, r);
    return r;
}

void Connection::queryTable(const std::string& sql, const Params& params,
                            detail::ColumnTable& out) const {
    size_t cells = 0;
    {
        // The inner block makes the guard free the PGresult before malloc_trim runs; otherwise its
        // memory could not be handed back.
        PGresult* r = run(sql, params);
        ResultGuard guard{r};
        cells = static_cast<size_t>(PQntuples(r)) * static_cast<size_t>(PQnfields(r));
        convertInto(r, out);
    }
#ifdef __GLIBC__
    // A big result is held in many small blocks; once freed they stay in the process (the
    // compact copy was allocated among them) unless the free pages are handed back.
    if (cells >= 200000) malloc_trim(0);
#endif
}

long long Connection::execute(const std::string& sql, const Params& params) const {
    return query(sql, params).affected;
}

QVariant Connection::queryValue(const std::string& sql, const Params& params) const {
    return query(sql, params).oneValue();
}

// PQexec bypasses run(), so the early answer is dealt with here. Several statements in one string
// run as a single transaction unless the script has its own transaction commands, and checkResult
// sees the result of the last one run.
void Connection::executeScript(const std::string& sql) const {
    requireOpen();
    takeAhead({}, {});  // never matches: throws the early answer away
    PGresult* r = PQexec(conn_, sql.c_str());
    checkResult(conn_, r);
    PQclear(r);
}

bool Connection::inTransaction() const {
    if (!conn_) return false;
    settleAhead();  // a statement with the server would read as a transaction
    auto st = PQtransactionStatus(conn_);
    // A failed transaction still counts as open: it needs a rollback before other statements can
    // run.
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

} // namespace zepra::db
