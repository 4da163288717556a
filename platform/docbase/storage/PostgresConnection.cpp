// The PostgreSQL store: one libpq connection to a database (and a schema in it) shared by every
// desk of a service. Writers queue on a lock of their docbase taken when a transaction opens, as
// SQLite's writers do on its file; readers never wait.
#include <libpq-fe.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "dfc/Error.h"
#include "storage/Connection.h"

namespace docbase {
namespace {

constexpr unsigned kBoolOid = 16;
constexpr unsigned kByteaOid = 17;
constexpr unsigned kFloat8Oid = 701;
constexpr unsigned kTextOid = 25;
constexpr unsigned kFloat4Oid = 700;

// A real in the text SQLite gives it (15 significant digits, always a point), so that both stores
// answer alike.
std::string realText(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || !std::isfinite(value)) return text;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string out = buffer;
  if (out.find_first_of(".e") == std::string::npos) {
    out += ".0";
  } else if (out.find('.') == std::string::npos) {
    out.insert(out.find('e'), ".0");
  }
  return out;
}

class PostgresDialect final : public Dialect {
 public:
  std::string_view name() const override { return "postgres"; }
  std::string_view columnType(ColumnKind kind) const override {
    switch (kind) {
      case ColumnKind::Integer:
        return "BIGINT";
      case ColumnKind::Real:
        return "DOUBLE PRECISION";
      case ColumnKind::Text:
        // Byte-wise whatever the database's own collation: a server made with a French one would
        // otherwise order and compare names differently from every other docbase.
        return "TEXT COLLATE \"C\"";
    }
    return "TEXT COLLATE \"C\"";
  }
  std::string_view blobType() const override { return "BYTEA"; }
  // Writers take the docbase's lock up front, so that two of them queue instead of deadlocking
  // or failing to serialise; the lock goes with the transaction.
  std::string_view beginWrite() const override {
    return "BEGIN; SELECT pg_advisory_xact_lock(7435, hashtext(current_schema()))";
  }
  std::string_view binaryCollation() const override { return "\"C\""; }
  std::string orderedValues(std::string_view table, std::string_view column,
                            std::string_view objectIdExpr) const override {
    const std::string c = quote(column);
    return "(SELECT string_agg(CAST(" + c + " AS TEXT), chr(31) ORDER BY i_position DESC) FROM " + quote(table) +
           " WHERE r_object_id = " + std::string(objectIdExpr) + " AND " + c + " IS NOT NULL)";
  }
  std::string_view likeWithoutEscape() const override { return " ESCAPE ''"; }
  std::string textValue(std::string_view expr) const override {
    return "CAST(" + std::string(expr) + " AS TEXT) COLLATE \"C\"";
  }
  std::string orderTerm(std::string_view term, bool descending) const override {
    return std::string(term) + (descending ? " DESC NULLS LAST" : " NULLS FIRST");
  }
  std::string average(std::string_view expr) const override {
    return "CAST(avg(" + std::string(expr) + ") AS DOUBLE PRECISION)";
  }
  std::string wholePart(std::string_view expr) const override {
    return "CAST(trunc(" + std::string(expr) + ") AS BIGINT)";
  }
  std::string nextIdSql() const override {
    return "SELECT docbase_id, nextval('dmi_object_sequence') FROM dmi_docbase_config";
  }
  bool idsSurviveRollback() const override { return true; }
  std::string peekNextIdSql() const override {
    return "SELECT docbase_id, CASE WHEN is_called THEN last_value + 1 ELSE last_value END "
           "FROM dmi_docbase_config, dmi_object_sequence";
  }
  std::string installSql() const override {
    // Sequence values are never handed out twice, whatever becomes of the transaction that took them.
    return "CREATE SEQUENCE dmi_object_sequence START WITH 256;"
           // Dates are texts 'YYYY-MM-DD HH:MM:SS' ('' for none), as in every store.
           "CREATE FUNCTION dq_time(d TEXT) RETURNS TIMESTAMP LANGUAGE sql IMMUTABLE AS "
           "$$ SELECT CAST(nullif(d, '') AS TIMESTAMP) $$;"
           "CREATE FUNCTION dq_text(t TIMESTAMP) RETURNS TEXT LANGUAGE sql IMMUTABLE AS "
           "$$ SELECT to_char(t, 'YYYY-MM-DD HH24:MI:SS') $$;"
           "CREATE FUNCTION dq_format(f TEXT, d TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS "
           "$$ SELECT to_char(dq_time(d), f) $$;"
           "CREATE FUNCTION dq_add(d TEXT, n BIGINT, unit TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS "
           "$$ SELECT dq_text(dq_time(d) + n * CAST('1 ' || unit AS INTERVAL)) $$;"
           // Weeks start on Sunday.
           "CREATE FUNCTION dq_floor(unit TEXT, d TEXT) RETURNS TIMESTAMP LANGUAGE sql IMMUTABLE AS "
           "$$ SELECT CASE WHEN unit = 'week' THEN date_trunc('day', dq_time(d)) - "
           "CAST(extract(dow FROM dq_time(d)) AS INTEGER) * INTERVAL '1 day' "
           "ELSE date_trunc(unit, dq_time(d)) END $$;"
           "CREATE FUNCTION dq_julian(t TIMESTAMP) RETURNS DOUBLE PRECISION LANGUAGE sql IMMUTABLE AS "
           "$$ SELECT extract(epoch FROM t) / 86400.0 + 2440587.5 $$;";
  }
  std::string formatDate(const Arg& pattern, const Arg& date) const override {
    std::string sql = "dq_format(" + pattern();
    return sql + ", " + date() + ")";
  }
  std::string addToDate(std::string_view unit, const Arg& amount, const Arg& date) const override {
    // The text order of the store's other dialect is date then amount; parameters number that way.
    std::string sql = "dq_add(" + date();
    sql += ", " + amount();
    return sql + (unit == "week" ? " * 7, 'day')" : ", '" + std::string(unit) + "')");
  }
  std::string floorDate(std::string_view unit, const Arg& date) const override {
    return "dq_text(dq_floor('" + std::string(unit) + "', " + date() + "))";
  }
  std::string dateField(std::string_view field, const Arg& date) const override {
    return "CAST(extract(" + std::string(field == "%Y" ? "year" : "month") + " FROM dq_time(" + date() +
           ")) AS BIGINT)";
  }
  std::string julianDayAt(std::string_view unit, const Arg& date) const override {
    return "dq_julian(dq_floor('" + std::string(unit) + "', " + date() + "))";
  }
  std::string datePattern(const std::string& strftime) const override {
    // to_char takes text between double quotes as it stands.
    std::string out;
    bool quoted = false;
    const auto literal = [&](char c) {
      if (!quoted) out += '"';
      quoted = true;
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    };
    const auto code = [&](const char* word) {
      if (quoted) out += '"';
      quoted = false;
      out += word;
    };
    for (std::size_t i = 0; i < strftime.size(); ++i) {
      if (strftime[i] != '%' || i + 1 == strftime.size()) {
        literal(strftime[i]);
        continue;
      }
      switch (strftime[++i]) {
        case 'Y': code("YYYY"); break;
        case 'y': code("YY"); break;
        case 'm': code("MM"); break;
        case 'd': code("DD"); break;
        case 'H': code("HH24"); break;
        case 'M': code("MI"); break;
        case 'S': code("SS"); break;
        default: literal(strftime[i]); break;
      }
    }
    if (quoted) out += '"';
    return out;
  }
};

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string sqlState(const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return state ? state : "";
}

// The statement text with each '?' outside quotes numbered as PostgreSQL wants it.
std::string numberPlaceholders(std::string_view sql, int* count) {
  std::string out;
  out.reserve(sql.size() + 16);
  char quote = 0;
  int n = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote) {
      out += c;
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '$' && i + 1 < sql.size() && sql[i + 1] == '$') {
      // A dollar-quoted body is copied whole.
      const auto end = sql.find("$$", i + 2);
      const auto stop = end == std::string_view::npos ? sql.size() : end + 2;
      out.append(sql.substr(i, stop - i));
      i = stop - 1;
    } else if (c == '?') {
      out += "$" + std::to_string(++n);
    } else {
      out += c;
    }
  }
  *count = n;
  return out;
}

class PostgresConnection final : public Connection {
 public:
  PostgresConnection(const std::string& conninfo, const PostgresOptions& options)
      : name_(options.displayName.empty() ? conninfo : options.displayName) {
    // A server out of reach answers nothing: give up after a while rather than the system's
    // minutes, unless the entry or the environment says how long to wait.
    const char* timeout = std::getenv("PGCONNECT_TIMEOUT") ? nullptr : "10";
    const char* const keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* const values[] = {timeout, conninfo.c_str(), nullptr};
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      const std::string why = conn_ ? unreachable() : "out of memory";
      PQfinish(conn_);
      conn_ = nullptr;
      throw DFCLib::Error("cannot reach the docbase server of '" + name_ + "': " + why);
    }
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    settings_ = "SET client_encoding = 'UTF8'; SET standard_conforming_strings = on; SET DateStyle = 'ISO, YMD'; "
                "SET extra_float_digits = 1; SET lock_timeout = " +
                std::to_string(options.busyTimeoutMs) + "; SET statement_timeout = 0";
    executeScript(settings_);
  }

  ~PostgresConnection() override { PQfinish(conn_); }

  const Dialect& dialect() const override { return postgresDialect(); }

  int execute(std::string_view sql, std::initializer_list<SqlValue> params) override {
    std::vector<SqlValue> values(params);
    Result r = run(sql, values);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK) fail(r.get());
    return changes_;
  }

  bool tryExecute(std::string_view sql, const std::vector<SqlValue>& params) override {
    // A failed statement spoils the transaction around it: inside one, the statement gets a
    // savepoint of its own, so that a refusal undoes only itself.
    const bool guard = transactionDepth() > 0;
    if (guard) simple("SAVEPOINT try_statement");
    Result r = run(sql, params);
    const auto status = PQresultStatus(r.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
      if (guard) simple("RELEASE SAVEPOINT try_statement");
      return true;
    }
    const std::string state = sqlState(r.get());
    if (guard) simple("ROLLBACK TO SAVEPOINT try_statement; RELEASE SAVEPOINT try_statement");
    if (state.rfind("23", 0) == 0) return false;
    fail(r.get());
  }

  std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params) override {
    Result r = run(sql, params);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
      if (PQresultStatus(r.get()) == PGRES_COMMAND_OK) return {};
      fail(r.get());
    }
    const int rows = PQntuples(r.get());
    const int columns = PQnfields(r.get());
    std::vector<SqlRow> out;
    out.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      SqlRow row(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(r.get(), i, c)) continue;
        const char* text = PQgetvalue(r.get(), i, c);
        const int size = PQgetlength(r.get(), i, c);
        const unsigned type = PQftype(r.get(), c);
        if (type == kBoolOid) {
          row[static_cast<std::size_t>(c)] = std::string(text[0] == 't' ? "1" : "0");
        } else if (type == kFloat8Oid || type == kFloat4Oid) {
          row[static_cast<std::size_t>(c)] = realText(text);
        } else if (type == kByteaOid) {
          size_t length = 0;
          unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
          if (!bytes) throw DFCLib::Error("the docbase store ran out of memory");
          row[static_cast<std::size_t>(c)] = std::string(reinterpret_cast<const char*>(bytes), length);
          PQfreemem(bytes);
        } else {
          row[static_cast<std::size_t>(c)] = std::string(text, static_cast<std::size_t>(size));
        }
      }
      out.push_back(std::move(row));
    }
    return out;
  }

  void executeScript(std::string_view sql) override {
    if (sql == "ROLLBACK" && PQstatus(conn_) != CONNECTION_OK) {
      // The server dropped the transaction with the connection: nothing of it was kept.
      timeoutSet_ = -1;
      return;
    }
    beforeStatement();
    Result r(PQexec(conn_, std::string(sql).c_str()));
    if (lostBetweenTransactions(r.get(), sql.rfind("BEGIN", 0) == 0)) {
      r.reset(PQexec(conn_, std::string(sql).c_str()));
    }
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
      // A transaction that failed to open (its lock not granted in time) is not left half open.
      if (transactionDepth() == 0 && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        Result undone(PQexec(conn_, "ROLLBACK"));
      }
      fail(r.get());
    }
    if (sql.find("ROLLBACK") != std::string_view::npos) timeoutSet_ = -1;  // a SET undone with it
    // The server ends a transaction that had a failed statement with a rollback, even when told
    // to commit: that must not pass for a commit.
    if (sql == "COMMIT" && std::string_view(PQcmdStatus(r.get())) == "ROLLBACK") {
      timeoutSet_ = -1;
      throw DFCLib::Error("the transaction could not be committed, since one of its statements failed: "
                          "nothing of it was kept");
    }
  }

  int changes() const override { return changes_; }
  bool transactionOpen() const override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

  std::vector<std::string> integrityProblems() override {
    // The server keeps its own pages and holds every key and link as a constraint.
    return {};
  }

 private:
  struct Prepared {
    std::string name;
    int params = 0;
    std::vector<bool> binary;  // which parameters are bytes (sent as they are)
  };

  void simple(const char* sql) {
    Result r(PQexec(conn_, sql));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) fail(r.get());
  }

  // Why the last attempt to connect failed, in libpq's words.
  std::string unreachable() const {
    std::string why = PQerrorMessage(conn_);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    return why;
  }

  // Between transactions, a connection the server dropped (a restart, a network cut, an idle
  // session ended) is opened again, so a desk left open overnight goes on working. Inside one,
  // its work is gone with the connection: the statement fails and the transaction must end.
  void reconnectIfLost() {
    if (PQstatus(conn_) == CONNECTION_OK || transactionDepth() > 0) return;
    PQreset(conn_);
    statements_.clear();
    timeoutSet_ = 0;
    if (PQstatus(conn_) != CONNECTION_OK) {
      throw DFCLib::Error("cannot reach the docbase server of '" + name_ + "': " + unreachable());
    }
    Result r(PQexec(conn_, settings_.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) fail(r.get());
  }

  // Whether a statement that failed did so only because the connection had been dropped before
  // it could run, and may run again on a new one: only one that changes nothing by itself (a
  // read, or the opening of a transaction), and only between transactions.
  bool lostBetweenTransactions(const PGresult* result, bool harmless) {
    const auto status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || !harmless) return false;
    if (PQstatus(conn_) == CONNECTION_OK || transactionDepth() > 0) return false;
    reconnectIfLost();
    return true;
  }

  // The limit of the statement clock, as the server's own statement_timeout.
  void beforeStatement() {
    if (pastDeadline()) failTimeLimit();
    reconnectIfLost();
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) return;  // the statement will say so
    const long long wanted = clockRunning() ? static_cast<long long>(limit_.count()) : timeoutSet_ < 0 ? 0 : timeoutSet_;
    if (wanted == timeoutSet_) return;
    const std::string set = "SET statement_timeout = " + std::to_string(wanted);
    Result r(PQexec(conn_, set.c_str()));
    if (lostBetweenTransactions(r.get(), true)) r.reset(PQexec(conn_, set.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) fail(r.get());
    timeoutSet_ = wanted;
  }

  Prepared& prepare(std::string_view sql, const std::vector<SqlValue>& params) {
    // Reals are typed, so that a fraction is never read as an integer; everything else is left
    // for the server to type from where it stands, as the other store compares by affinity.
    std::string key(sql);
    key += '\x1f';
    for (const auto& p : params) key += std::holds_alternative<double>(p) ? 'r' : '.';
    const auto it = statements_.find(key);
    if (it != statements_.end()) return it->second;
    if (statements_.size() >= kMaxStatements) {
      simple("DEALLOCATE ALL");
      statements_.clear();
    }
    int count = 0;
    const std::string text = numberPlaceholders(sql, &count);
    Prepared p;
    p.name = "s" + std::to_string(++counter_);
    p.params = count;
    std::vector<unsigned> types(static_cast<std::size_t>(count), 0);
    for (std::size_t i = 0; i < params.size() && i < types.size(); ++i) {
      if (std::holds_alternative<double>(params[i])) types[i] = kFloat8Oid;
    }
    Result r(PQprepare(conn_, p.name.c_str(), text.c_str(), count, types.data()));
    if (lostBetweenTransactions(r.get(), true)) {
      r.reset(PQprepare(conn_, p.name.c_str(), text.c_str(), count, types.data()));
    }
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && sqlState(r.get()) == "42P18") {
      // A value standing alone, with nothing to type it by: a text.
      for (auto& t : types) t = t ? t : kTextOid;
      r.reset(PQprepare(conn_, p.name.c_str(), text.c_str(), count, types.data()));
    }
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) fail(r.get());
    Result described(PQdescribePrepared(conn_, p.name.c_str()));
    p.binary.assign(static_cast<std::size_t>(count), false);
    if (PQresultStatus(described.get()) == PGRES_COMMAND_OK) {
      for (int i = 0; i < count; ++i) p.binary[static_cast<std::size_t>(i)] = PQparamtype(described.get(), i) == kByteaOid;
    }
    return statements_.emplace(std::move(key), std::move(p)).first->second;
  }

  Result run(std::string_view sql, const std::vector<SqlValue>& params) {
    // A statement alone is its own transaction: when the server gives it up for another
    // session's, it runs again, whole.
    for (int attempt = 0;; ++attempt) {
      beforeStatement();
      Prepared& p = prepare(sql, params);
      if (static_cast<int>(params.size()) != p.params) {
        throw DFCLib::Error("the docbase store was given " + std::to_string(params.size()) + " values for " +
                            std::to_string(p.params) + " places (internal error)");
      }
      std::vector<std::string> texts(params.size());
      std::vector<const char*> values(params.size(), nullptr);
      std::vector<int> lengths(params.size(), 0);
      std::vector<int> formats(params.size(), 0);
      for (std::size_t i = 0; i < params.size(); ++i) {
        const auto& v = params[i];
        if (std::holds_alternative<std::monostate>(v)) continue;
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
          texts[i] = std::to_string(*n);
        } else if (const auto* d = std::get_if<double>(&v)) {
          char buffer[40];
          std::snprintf(buffer, sizeof buffer, "%.17g", *d);
          texts[i] = buffer;
        } else {
          texts[i] = std::get<std::string>(v);
          if (texts[i].find('\0') != std::string::npos && !p.binary[i]) {
            throw DFCLib::Error("a text value holds a NUL character, which the docbase cannot store");
          }
        }
        values[i] = texts[i].c_str();
        lengths[i] = static_cast<int>(texts[i].size());
        formats[i] = p.binary[i] ? 1 : 0;
      }
      Result r(PQexecPrepared(conn_, p.name.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                              formats.data(), 0));
      const auto status = PQresultStatus(r.get());
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        const char* tuples = PQcmdTuples(r.get());
        changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
        return r;
      }
      const std::string state = sqlState(r.get());
      const bool conflict = state == "40001" || state == "40P01";
      if (conflict && transactionDepth() == 0 && attempt < kRetries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5 << attempt));
        continue;
      }
      if (state == "26000") {  // the server forgot the statement (a pooler, a DEALLOCATE)
        statements_.clear();
        if (attempt < kRetries) continue;
      }
      if (attempt < kRetries && lostBetweenTransactions(r.get(), isRead(sql))) continue;
      return r;
    }
  }

  // What a failure means to whoever uses the docbase; neither the SQL nor the server's wording
  // goes out.
  [[noreturn]] void fail(const PGresult* result) const {
    const std::string state = sqlState(result);
    const auto is = [&](const char* prefix) { return state.rfind(prefix, 0) == 0; };
    if (state == "57014") {
      if (clockRunning()) failTimeLimit();
      throw DFCLib::Error("the statement was stopped");
    }
    if (state == "55P03") throw DFCLib::Error("docbase '" + name_ + "' is busy: another session holds it for writing");
    if (state == "40001" || state == "40P01") {
      throw DFCLib::Error("another session changed the same objects of docbase '" + name_ +
                          "' at the same time: nothing was changed, try again");
    }
    if (state == "25P02") {
      throw DFCLib::Error("an earlier statement of this transaction failed: the transaction must be rolled back");
    }
    if (is("23")) {
      throw DFCLib::Error(
          "the docbase refused the change: a name that must be unique is taken, or an object it names is gone");
    }
    if (is("08") || PQstatus(conn_) != CONNECTION_OK) {
      throw DFCLib::Error("the connection to the docbase server of '" + name_ + "' was lost");
    }
    if (state == "53100") throw DFCLib::Error("the disk that holds the docbase is full");
    if (is("53")) throw DFCLib::Error("the docbase server ran out of memory or connections");
    if (is("54")) throw DFCLib::Error("the statement is too large for the docbase");
    if (is("22")) throw DFCLib::Error("a value is out of range or not of the kind its attribute holds");
    if (is("42501")) throw DFCLib::Error("the docbase server refused access to the docbase of '" + name_ + "'");
    throw DFCLib::Error("the docbase store could not run a statement (internal error " +
                        (state.empty() ? std::string("none") : state) + ")");
  }

  static bool isRead(std::string_view sql) {
    while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\n')) sql.remove_prefix(1);
    return sql.rfind("SELECT", 0) == 0;
  }

  static constexpr int kRetries = 5;
  static constexpr std::size_t kMaxStatements = 512;
  std::string name_;
  std::string settings_;  // what every new connection is set to
  PGconn* conn_ = nullptr;
  std::unordered_map<std::string, Prepared> statements_;
  int counter_ = 0;
  int changes_ = 0;
  long long timeoutSet_ = 0;
};

}  // namespace

const Dialect& postgresDialect() {
  static const PostgresDialect dialect;
  return dialect;
}

std::unique_ptr<Connection> openPostgres(const std::string& conninfo, const PostgresOptions& options) {
  return std::make_unique<PostgresConnection>(conninfo, options);
}

}  // namespace docbase
