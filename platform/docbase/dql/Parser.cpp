/*
 * Parses a tokenized DQL statement by recursive descent into the statement tree, without looking
 * up any type or attribute. One cursor, pos_, walks the token vector through peek, next and
 * accept. statement() picks a per-statement method from the first keyword, and that method builds
 * its nodes through select, expression, predicate and operand. Forms this docbase lacks are
 * refused with DQL_E_NOT_SUPPORTED, named where they occur; other bad input fails with
 * DQL_E_SYNTAX at the current token's column. parseTokens then returns the tree along with the
 * literal slots (pinned_) whose values shape it.
 */
#include "dql/Parser.h"

#include <algorithm>
#include <cctype>

#include "dql/DqlError.h"
#include "dql/Token.h"

namespace docbase::dql {
namespace {

// Deep nesting is refused rather than allowed to exhaust the stack.
constexpr int kMaxDepth = 200;

// Converts through unsigned char so that bytes above 127 never reach std::tolower as negative
// values.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

class Parser {
 public:
  // The cursor logic needs a non-empty vector whose last token is the one the cursor comes to rest
  // on; statement() expects that token to be of kind End.
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}
  const std::vector<Token>& tokens() const { return tokens_; }

  // Each branch of the lambda returns a statement or throws, since fail and unsupported never
  // return. After the optional ';', only End may follow. Leftover text is checked against known
  // clauses first, so "SELECT ... UNION ..." reports UNION as unsupported rather than as a syntax
  // error.
  Statement statement() {
    Statement result = [&]() -> Statement {
      if (peek().is("select")) return select();
      if (accept("change")) return change();
      if (accept("update")) {
        // Without this check, "UPDATE t SET x = 1" would fail later in objectsOf with a bare
        // syntax error at SET.
        refuseTableForm("UPDATE");
        return update();
      }
      if (accept("delete")) {
        // The column reported is that of DELETE (peek(-1)), not that of FROM.
        if (peek().is("from")) unsupported("DELETE FROM a table", peek(-1).column);
        refuseTableForm("DELETE");
        return remove();
      }
      if (accept("create")) {
        if (accept("type")) return createType();
        if (accept("group")) return createGroup();
        // Any word other than the refused kinds is taken as a type name, so "CREATE dm_document
        // OBJECT ..." reaches createObject.
        refuseKind("CREATE", {"table", "index", "aspect", "user", "acl", "format", "view"});
        return createObject();
      }
      if (accept("alter")) {
        if (accept("type")) return alterType();
        if (accept("group")) return alterGroup();
        if (accept("user")) return alterUser();
        refuseKind("ALTER", {"type", "aspect", "acl", "table", "object", "lifecycle"});
        fail();
      }
      if (accept("drop")) {
        DropStmt stmt;
        if (accept("group")) stmt.kind = DropStmt::Kind::Group;
        else if (accept("user")) stmt.kind = DropStmt::Kind::User;
        else if (accept("type")) stmt.kind = DropStmt::Kind::Type;
        else {
          refuseKind("DROP", {"table", "index", "aspect", "acl", "view", "lifecycle"});
          fail();
        }
        stmt.column = peek().column;
        // Type names are lowercased by identifier(). Group and user names go through name(), which
        // keeps their case and also accepts a quoted string.
        stmt.name = stmt.kind == DropStmt::Kind::Type ? identifier() : name();
        return stmt;
      }
      refuseStatement();
      fail();
    }();
    acceptSymbol(";");
    if (peek().kind != TokenKind::End) {
      refuseClause();
      fail();
    }
    return result;
  }

 private:
  // The index is clamped to [0, size-1]. peek(-1) on the first token gives that token, and any
  // look past the end gives the last token, so fail always has a token to name.
  const Token& peek(std::ptrdiff_t ahead = 0) const {
    const auto at = std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(pos_) + ahead, 0,
                                               static_cast<std::ptrdiff_t>(tokens_.size()) - 1);
    return tokens_[static_cast<std::size_t>(at)];
  }
  // The cursor never moves past the last token, so loops built on accept stop there: End matches
  // no keyword or symbol.
  const Token& next() {
    const Token& t = peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  bool accept(const char* keyword) {
    if (!peek().is(keyword)) return false;
    next();
    return true;
  }
  bool acceptSymbol(const char* symbol) {
    if (!peek().isSymbol(symbol)) return false;
    next();
    return true;
  }
  void expect(const char* keyword) {
    if (!accept(keyword)) fail();
  }
  void expectSymbol(const char* symbol) {
    if (!acceptSymbol(symbol)) fail();
  }
  [[noreturn]] void fail() const {
    const Token& t = peek();
    // A string token is shown in single quotes, a quoted identifier in double quotes, and End as
    // "end of statement". For "SELECT FROM x", the FROM token is reserved, so the message is near
    // "FROM" at its column.
    const std::string near = t.kind == TokenKind::End      ? "end of statement"
                             : t.kind == TokenKind::String ? "'" + t.text + "'"
                             : t.quoted                    ? "\"" + t.text + "\""
                                                           : t.text;
    dql::fail("DQL_E_SYNTAX", "near \"" + near + "\"", t.column);
  }
  [[noreturn]] static void unsupported(const std::string& what, int column) {
    dql::fail("DQL_E_NOT_SUPPORTED", what + " is not supported by this docbase", column);
  }
  static std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
  }
  // Statements of the platform's language that this docbase does not have, named as such.
  void refuseStatement() const {
    // Only the statement's first token is checked; "grant_privilege" is reported under the same
    // name as "grant".
    static const std::pair<const char*, const char*> kStatements[] = {
        {"execute", "EXECUTE"}, {"publish", "PUBLISH"},   {"register", "REGISTER TABLE"},
        {"unregister", "UNREGISTER TABLE"}, {"grant", "GRANT"}, {"revoke", "REVOKE"},
        {"begin", "BEGIN TRAN"}, {"commit", "COMMIT"}, {"abort", "ABORT"},
        {"insert", "INSERT"}, {"search", "SEARCH (full-text search)"}, {"truncate", "TRUNCATE"},
        {"unpublish", "UNPUBLISH"}, {"checkpoint", "CHECKPOINT"}, {"grant_privilege", "GRANT"}};
    for (const auto& [keyword, name] : kStatements) {
      if (peek().is(keyword)) unsupported(name, peek().column);
    }
  }
  // CREATE TABLE, ALTER TYPE...: the head before `what` and the word after it.
  void refuseKind(const char* head, std::initializer_list<const char*> kinds) const {
    for (const char* kind : kinds) {
      // Skipped when OBJECT or OBJECTS follows, so a type that happens to bear one of these words
      // can still be used in CREATE <type> OBJECT. The error column is that of the head keyword.
      if (peek().is(kind) && !peek(1).is("object") && !peek(1).is("objects")) {
        unsupported(std::string(head) + " " + upper(kind), peek(-1).column);
      }
    }
  }
  // UPDATE t SET ... and DELETE t WHERE ... of the platform's registered tables (no OBJECTS).
  void refuseTableForm(const char* head) const {
    const Token& after = peek(1);
    // "UPDATE my_table SET x = 1" and "DELETE my_table" end up here. "UPDATE dm_document OBJECTS
    // SET ..." does not, because the word after the type is OBJECTS.
    if (peek().kind == TokenKind::Identifier &&
        (after.is("set") || after.is("where") || after.isSymbol(".") || after.kind == TokenKind::End)) {
      unsupported(std::string(head) + " of a table (without OBJECTS)", peek(-1).column);
    }
  }
  // Clauses of a SELECT that this docbase does not have, named as such.
  void refuseClause() const {
    // Only reached after a complete statement when tokens other than End remain, so these words
    // are never refused inside a statement.
    static const std::pair<const char*, const char*> kClauses[] = {
        {"union", "UNION"},         {"search", "SEARCH (full-text search)"}, {"with", "WITH"},
        {"within", "WITHIN PARTITION"},
        {"limit", "LIMIT"},
        {"intersect", "INTERSECT"}, {"except", "EXCEPT"},                      {"in", "IN DOCUMENT|ASSEMBLY"}};
    for (const auto& [keyword, name] : kClauses) {
      if (peek().is(keyword)) unsupported(name, peek().column);
    }
  }
  // A literal token whose value shapes the tree.
  void pin(const Token& t) {
    // Tokens without a literal slot (-1) are ignored. Callers pin ORDER BY positions, LIKE
    // escapes, SET indexes and attribute lengths, because a different value there would mean a
    // different tree.
    if (t.slot >= 0) pinned_.push_back(t.slot);
  }
  std::string identifier() {
    if (peek().kind != TokenKind::Identifier) fail();
    // Lowercased, unlike name() and stringLiteral(), which return the token text as written.
    return lower(next().text);
  }
  // A name that may be written as an identifier or quoted ('service de la conception').
  std::string name() {
    if (peek().kind == TokenKind::String) return next().text;
    if (peek().kind != TokenKind::Identifier) fail();
    return next().text;
  }
  std::string stringLiteral() {
    if (peek().kind != TokenKind::String) fail();
    return next().text;
  }

  struct DepthGuard {
    explicit DepthGuard(Parser& p) : parser(p) {
      // Guards are placed in select, expression, negation, ANY and operand, and every recursive
      // cycle passes through one of these. A parenthesized operand costs three guards (operand,
      // expression, negation), so roughly 66 nested parentheses reach the limit of 200.
      if (++parser.depth_ > kMaxDepth) dql::fail("DQL_E_SYNTAX", "statement nested too deeply", parser.peek().column);
    }
    ~DepthGuard() { --parser.depth_; }
    Parser& parser;
  };

  static std::shared_ptr<Expr> make(Expr::Kind kind, int column) {
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    e->column = column;
    return e;
  }

  // ---- SELECT -------------------------------------------------------------------------------
  SelectStmt select() {
    // Each item is '*' or an expression, optionally followed by an alias after AS, or by a bare
    // identifier that is not reserved ("SELECT a b" aliases a as b). permitLevel runs at four
    // points, so FOR may follow FROM, WHERE, ORDER BY or ENABLE, but only once.
    DepthGuard guard(*this);
    expect("select");
    SelectStmt stmt;
    if (accept("distinct")) stmt.distinct = true;
    else accept("all");
    do {
      SelectItem item;
      if (peek().isSymbol("*")) {
        item.expr = make(Expr::Kind::Star, next().column);
      } else {
        item.expr = expression();
      }
      if (accept("as")) {
        item.alias = identifier();
      } else if (peek().kind == TokenKind::Identifier && !isReserved(peek())) {
        item.alias = identifier();
      }
      stmt.items.push_back(std::move(item));
    } while (acceptSymbol(","));
    expect("from");
    do {
      FromItem item;
      item.column = peek().column;
      item.name = identifier();
      // The list is read only when '(' is followed by an identifier; a '(' followed by anything
      // else is left for the checks further on.
      if (peek().isSymbol("(") && peek(1).kind == TokenKind::Identifier) {
        // (ALL): every version, which is the one version each object has here; (DELETED).
        next();
        do {
          if (accept("deleted")) item.withDeleted = true;
          else if (!accept("all")) unsupported("(" + upper(peek().text) + ") after a type", peek().column);
        } while (acceptSymbol(","));
        expectSymbol(")");
      }
      accept("as");
      // Clause keywords are excluded, so "FROM dm_document WHERE ..." does not take WHERE as an
      // alias.
      if (peek().kind == TokenKind::Identifier && !isClauseKeyword(peek()) && !isReserved(peek())) {
        item.alias = identifier();
      }
      stmt.from.push_back(std::move(item));
    } while (acceptSymbol(","));
    permitLevel(stmt);
    if (accept("where")) stmt.where = expression();
    permitLevel(stmt);
    if (accept("group")) {
      expect("by");
      do {
        stmt.groupBy.push_back(operand());
      } while (acceptSymbol(","));
    }
    if (accept("having")) stmt.having = expression();
    if (accept("order")) {
      expect("by");
      do {
        OrderItem item;
        // "ORDER BY 2" selects a column by its position, so the number's value decides the tree.
        if (peek().kind == TokenKind::Number) pin(peek());
        item.expr = operand();
        if (accept("desc")) item.descending = true;
        else accept("asc");
        stmt.orderBy.push_back(std::move(item));
      } while (acceptSymbol(","));
    }
    permitLevel(stmt);
    if (accept("enable")) hints(stmt);
    permitLevel(stmt);
    return stmt;
  }

  // FOR BROWSE|READ|WRITE|DELETE, where a clause may end.
  void permitLevel(SelectStmt& stmt) {
    if (!peek().is("for")) return;
    // The column kept is that of FOR. A second FOR anywhere fails at the token after it. Levels
    // map as BROWSE 2 up to DELETE 7, and an unknown word fails.
    const int column = next().column;
    if (stmt.forLevel) fail();
    static const std::pair<const char*, int> kLevels[] = {{"browse", 2}, {"read", 3}, {"relate", 4},
                                                          {"version", 5}, {"write", 6}, {"delete", 7}};
    for (const auto& [word, level] : kLevels) {
      if (accept(word)) {
        stmt.forLevel = level;
        stmt.forColumn = column;
        return;
      }
    }
    fail();
  }

  // In ENABLE(RETURN_TOP 10, FETCH_ALL_RESULTS 5), RETURN_TOP keeps its operand as a literal node
  // that is not pinned, so its value is read per run. A performance hint skips one optional
  // number. Any other name is refused at the hint's own column.
  void hints(SelectStmt& stmt) {
    // Hints that only steer how the platform's own store runs a query: accepted, without effect.
    static const char* const kPerformance[] = {"fetch_all_results", "optimize_top", "force_order", "sql_def_result_set",
                                               "noftdql", "ftdql", "try_ftdql_first", "uncommitted_read",
                                               "group_list_limit", "optimization_level"};
    expectSymbol("(");
    do {
      const Token& hint = peek();
      const std::string name = identifier();
      if (name == "return_top") {
        if (peek().kind != TokenKind::Number) fail();
        stmt.returnTop = operand();
      } else if (name == "row_based") {
        stmt.rowBased = true;
      } else if (std::any_of(std::begin(kPerformance), std::end(kPerformance), [&](const char* k) { return name == k; })) {
        if (peek().kind == TokenKind::Number) next();
      } else {
        unsupported("hint " + upper(name), hint.column);
      }
    } while (acceptSymbol(","));
    expectSymbol(")");
  }

  // Keeps these words from being taken as bare aliases or as column names in operand().
  static bool isReserved(const Token& t) {
    for (const char* k : {"select", "from", "where", "and", "or", "not", "order", "by", "in", "like", "is", "any",
                          "escape", "as", "distinct", "union", "group", "asc", "desc"}) {
      if (t.is(k)) return true;
    }
    return false;
  }

  static bool isClauseKeyword(const Token& t) {
    // Used only for FROM aliases. It includes the words refuseClause names, so those words stay in
    // place for the end-of-statement check.
    for (const char* k : {"where", "order", "union", "group", "having", "enable", "search", "in", "for", "limit", "with",
                          "within", "intersect", "except"}) {
      if (t.is(k)) return true;
    }
    return false;
  }

  // ---- expressions ----------------------------------------------------------------------------
  // A run of ORs (or of ANDs) is one node with every operand, so that long conditions make a
  // flat tree rather than a deep one.
  ExprPtr expression() {
    DepthGuard guard(*this);
    auto first = conjunction();
    if (!peek().is("or")) return first;
    auto e = make(Expr::Kind::Or, peek().column);
    e->args.push_back(first);
    while (accept("or")) e->args.push_back(conjunction());
    return e;
  }

  // There is no guard here: the negation() called for each argument holds one.
  ExprPtr conjunction() {
    auto first = negation();
    if (!peek().is("and")) return first;
    auto e = make(Expr::Kind::And, peek().column);
    e->args.push_back(first);
    while (accept("and")) e->args.push_back(negation());
    return e;
  }

  ExprPtr negation() {
    DepthGuard guard(*this);
    // "NOT NOT x" nests two Not nodes, each adding to the depth count.
    if (peek().is("not")) {
      auto e = make(Expr::Kind::Not, next().column);
      e->args = {negation()};
      return e;
    }
    return predicate();
  }

  ExprPtr predicate() {
    const int column = peek().column;
    // ANY wraps the single predicate that follows it.
    if (accept("any")) {
      DepthGuard guard(*this);
      auto e = make(Expr::Kind::Any, column);
      e->args = {predicate()};
      return e;
    }
    // FOLDER and CABINET count as predicates only when followed by '('; otherwise they are read as
    // column names.
    if (peek().is("folder") || peek().is("cabinet")) {
      if (peek(1).isSymbol("(")) return folder();
    }
    auto left = operand();
    const Token& t = peek();
    // A comparison returns at once, so comparisons do not chain. In "a = b = c", the second '='
    // remains at the end of the statement and fails as syntax there.
    if (t.kind == TokenKind::Symbol && (t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "<" ||
                                        t.text == ">" || t.text == "<=" || t.text == ">=")) {
      auto e = make(Expr::Kind::Compare, t.column);
      e->op = t.text == "!=" ? "<>" : t.text;
      next();
      e->args = {left, operand()};
      return e;
    }
    bool negated = false;
    // Here NOT is read only before LIKE or IN; a leading NOT is handled by negation().
    if (peek().is("not") && (peek(1).is("like") || peek(1).is("in"))) {
      next();
      negated = true;
    }
    if (accept("like")) {
      auto e = make(Expr::Kind::Like, column);
      e->negated = negated;
      e->args = {left, operand()};
      if (accept("escape")) {
        pin(peek());  // checked when bound, so each escape character binds its own tree
        e->args.push_back(operand());
      }
      return e;
    }
    // A list needs at least one operand: "IN ()" fails in operand() at ')'.
    if (accept("in")) {
      expectSymbol("(");
      if (peek().is("select")) {
        auto e = make(Expr::Kind::InSelect, column);
        e->negated = negated;
        e->args = {left};
        e->subquery = std::make_shared<SelectStmt>(select());
        expectSymbol(")");
        return e;
      }
      auto e = make(Expr::Kind::InList, column);
      e->negated = negated;
      e->args = {left};
      do {
        e->args.push_back(operand());
      } while (acceptSymbol(","));
      expectSymbol(")");
      return e;
    }
    if (accept("is")) {
      auto e = make(Expr::Kind::IsNull, column);
      // op records which null keyword was written, and negated records IS NOT.
      e->negated = accept("not");
      if (accept("null")) e->op = "null";
      else if (accept("nullstring")) e->op = "nullstring";
      else if (accept("nulldate")) e->op = "nulldate";
      else if (accept("nullint")) e->op = "nullint";
      else if (accept("nullid")) e->op = "nullid";
      else fail();
      e->args = {left};
      return e;
    }
    return left;
  }

  ExprPtr folder() {
    auto e = make(Expr::Kind::Folder, peek().column);
    // op holds "folder" or "cabinet". The literal's slot is taken before the literal is consumed,
    // so binding can read the run's own value.
    e->op = lower(next().text);
    expectSymbol("(");
    if (peek().is("id") && peek(1).isSymbol("(")) {
      next();
      next();
      e->byId = true;
      e->slot = peek().slot;
      e->text = stringLiteral();
      expectSymbol(")");
    } else {
      e->slot = peek().slot;
      e->text = stringLiteral();
    }
    if (acceptSymbol(",")) {
      expect("descend");
      e->descend = true;
    }
    expectSymbol(")");
    return e;
  }

  // Function arguments, IN lists and comparison sides are operands, not full conditions. So "f(a =
  // b)" fails at '=', unless the condition is in parentheses, which re-enter expression().
  ExprPtr operand() {
    DepthGuard guard(*this);
    const Token& t = peek();
    switch (t.kind) {
      case TokenKind::String: {
        auto e = make(Expr::Kind::String, t.column);
        e->slot = t.slot;
        e->text = next().text;
        return e;
      }
      case TokenKind::Number: {
        auto e = make(Expr::Kind::Number, t.column);
        e->slot = t.slot;
        e->text = next().text;
        // Stepping pos_ back makes the error name the number itself, for example near "1.2.3".
        if (std::count(e->text.begin(), e->text.end(), '.') > 1) {
          --pos_;
          fail();
        }
        return e;
      }
      case TokenKind::Symbol:
        // "-5" becomes one Number node with text "-5", at the minus sign's column and with the
        // digits' slot.
        if (t.text == "-" && peek(1).kind == TokenKind::Number) {
          next();
          auto e = make(Expr::Kind::Number, t.column);
          e->slot = peek().slot;
          e->text = "-" + next().text;
          return e;
        }
        if (t.text == "(") {
          next();
          if (peek().is("select")) {
            auto e = make(Expr::Kind::Subquery, t.column);
            e->subquery = std::make_shared<SelectStmt>(select());
            expectSymbol(")");
            return e;
          }
          auto inner = expression();
          expectSymbol(")");
          return inner;
        }
        // Both fail calls never return, so no case falls into the next one.
        fail();
      case TokenKind::Identifier:
        break;
      case TokenKind::End:
        fail();
    }
    if (t.is("true") || t.is("false")) {
      auto e = make(Expr::Kind::Boolean, t.column);
      // Booleans are stored as "1" or "0" and carry no slot, so they are never read from a run's
      // literals.
      e->text = t.is("true") ? "1" : "0";
      next();
      return e;
    }
    if (t.is("null")) {
      next();
      return make(Expr::Kind::Null, t.column);
    }
    if (peek(1).isSymbol("(")) {
      const int column = t.column;
      const std::string function = identifier();
      next();
      // COUNT(*) is its own node. COUNT(DISTINCT x) and other calls take the general path below.
      if (function == "count" && acceptSymbol("*")) {
        expectSymbol(")");
        return make(Expr::Kind::CountStar, column);
      }
      // Any name: the binder knows the functions, and names the ones it does not.
      auto e = make(Expr::Kind::Function, column);
      e->text = function;
      e->distinct = accept("distinct");
      if (!peek().isSymbol(")")) {
        do {
          e->args.push_back(operand());
        } while (acceptSymbol(","));
      }
      expectSymbol(")");
      return e;
    }
    if (isReserved(t)) fail();
    // USER alone means the session's user; "user.x" is a qualified column.
    if (t.is("user") && !peek(1).isSymbol(".")) {
      next();
      return make(Expr::Kind::User, t.column);
    }
    auto e = make(Expr::Kind::Column, t.column);
    e->text = identifier();
    // For "d.title", qualifier becomes "d" and text becomes "title".
    if (acceptSymbol(".")) {
      e->qualifier = e->text;
      e->text = identifier();
    }
    return e;
  }

  // ---- changes ----------------------------------------------------------------------------------
  ChangeStmt change() {
    ChangeStmt stmt;
    stmt.column = peek().column;
    stmt.fromType = identifier();
    // Either OBJECTS or OBJECT is accepted after the source type.
    if (!accept("objects")) expect("object");
    expect("to");
    stmt.toColumn = peek().column;
    stmt.toType = identifier();
    if (accept("where")) stmt.where = expression();
    return stmt;
  }

  // Operations are read until a word that starts none of them (such as WHERE, or the end). The
  // comma between them is optional. allowEmpty lets CREATE ... OBJECT have no operation at all.
  std::vector<UpdateOp> updateOps(bool allowEmpty) {
    std::vector<UpdateOp> ops;
    for (;;) {
      UpdateOp op;
      op.column = peek().column;
      if (accept("set")) {
        op.kind = UpdateOp::Kind::Set;
        op.column = peek().column;
        op.attr = identifier();
        if (acceptSymbol("[")) {
          if (peek().kind != TokenKind::Number) fail();
          pin(peek());
          const std::string digits = next().text;
          // A point is refused, and at most six digits are allowed, so std::stoi cannot overflow;
          // "SET keywords[2] = 'x'" gives index 2.
          if (digits.find('.') != std::string::npos || digits.size() > 6) fail();
          op.index = std::stoi(digits);
          expectSymbol("]");
        }
        expectSymbol("=");
        op.value = operand();
      } else if (accept("append")) {
        op.kind = UpdateOp::Kind::Append;
        op.column = peek().column;
        op.attr = identifier();
        expectSymbol("=");
        op.value = operand();
      } else if (accept("truncate")) {
        op.kind = UpdateOp::Kind::Truncate;
        op.column = peek().column;
        op.attr = identifier();
      } else if (accept("link")) {
        op.kind = UpdateOp::Kind::Link;
        op.path = stringLiteral();
      } else if (accept("unlink")) {
        op.kind = UpdateOp::Kind::Unlink;
        op.path = stringLiteral();
      } else {
        break;
      }
      ops.push_back(std::move(op));
      acceptSymbol(",");
    }
    if (ops.empty() && !allowEmpty) fail();
    return ops;
  }

  // "<type> [(ALL)] OBJECTS", the head of UPDATE and DELETE; OBJECT says the same.
  std::string objectsOf(int& column) {
    // Reports the type's column through the out-parameter. Only "(ALL)" may follow the type.
    column = peek().column;
    std::string type = identifier();
    if (acceptSymbol("(")) {
      expect("all");
      expectSymbol(")");
    }
    if (!accept("objects")) expect("object");
    return type;
  }

  UpdateStmt update() {
    UpdateStmt stmt;
    stmt.type = objectsOf(stmt.column);
    stmt.ops = updateOps(false);
    if (accept("where")) stmt.where = expression();
    return stmt;
  }

  CreateObjectStmt createObject() {
    CreateObjectStmt stmt;
    stmt.column = peek().column;
    stmt.type = identifier();
    expect("object");
    stmt.ops = updateOps(true);
    return stmt;
  }

  DeleteStmt remove() {
    DeleteStmt stmt;
    stmt.type = objectsOf(stmt.column);
    if (accept("where")) stmt.where = expression();
    return stmt;
  }

  // "<name> <kind>[(<length>)] [REPEATING]"
  AttrDef attrDef() {
    AttrDef def;
    def.name = identifier();
    const std::string kindName = identifier();
    // An unknown kind steps the cursor back so the error names the kind's token; "title
    // string(255) repeating" reads as kind String, length 255, repeating.
    const auto kind = kindFromName(kindName);
    if (!kind) {
      --pos_;
      fail();
    }
    def.kind = *kind;
    if (acceptSymbol("(")) {
      // At most five digits keeps std::stoi in range. A String attribute without a length fails at
      // the token after its kind.
      if (peek().kind != TokenKind::Number || peek().text.size() > 5) fail();
      pin(peek());
      def.length = std::stoi(next().text);
      expectSymbol(")");
    } else if (def.kind == AttrKind::String) {
      fail();
    }
    def.repeating = accept("repeating");
    return def;
  }

  CreateTypeStmt createType() {
    CreateTypeStmt stmt;
    stmt.column = peek().column;
    stmt.name = identifier();
    // "()" gives an empty attribute list. "WITH SUPERTYPE NULL" leaves superType as it was
    // default-constructed.
    if (acceptSymbol("(")) {
      if (!peek().isSymbol(")")) {
        do {
          stmt.attrs.push_back(attrDef());
        } while (acceptSymbol(","));
      }
      expectSymbol(")");
    }
    if (accept("with")) {
      expect("supertype");
      if (!accept("null")) stmt.superType = identifier();
    }
    return stmt;
  }

  // ALTER TYPE <name> ADD <attribute> | ADD (<attribute>, ...)
  AlterTypeStmt alterType() {
    AlterTypeStmt stmt;
    stmt.column = peek().column;
    stmt.name = identifier();
    // The platform's other forms are refused by name: only ADD changes a type here.
    for (const char* form : {"drop", "modify", "set", "alter", "partition", "fulltext", "allow", "disallow"}) {
      // Checked before ADD is expected, so these forms are named rather than failing with a syntax
      // error at the word.
      if (peek().is(form)) unsupported("ALTER TYPE ... " + upper(form), peek().column);
    }
    expect("add");
    if (acceptSymbol("(")) {
      do {
        stmt.added.push_back(attrDef());
      } while (acceptSymbol(","));
      expectSymbol(")");
    } else {
      stmt.added.push_back(attrDef());
    }
    return stmt;
  }

  std::vector<std::string> members() {
    std::vector<std::string> names;
    // At least one name is required; each name keeps its case and may be quoted.
    do {
      names.push_back(name());
    } while (acceptSymbol(","));
    return names;
  }

  CreateGroupStmt createGroup() {
    CreateGroupStmt stmt;
    stmt.column = peek().column;
    stmt.name = name();
    // Both WITH and MEMBERS are optional, so "CREATE GROUP g" makes a group with no members.
    accept("with");
    if (accept("members")) stmt.members = members();
    return stmt;
  }

  AlterGroupStmt alterGroup() {
    AlterGroupStmt stmt;
    stmt.column = peek().column;
    stmt.name = name();
    if (peek().is("set") || peek().is("rename")) unsupported("ALTER GROUP ... " + upper(peek().text), peek().column);
    if (accept("add")) stmt.add = true;
    else if (accept("drop")) stmt.add = false;
    else fail();
    stmt.members = members();
    return stmt;
  }

  AlterUserStmt alterUser() {
    AlterUserStmt stmt;
    stmt.column = peek().column;
    stmt.name = name();
    expect("set");
    // Any identifier other than PASSWORD is refused by name. A non-identifier, such as a string,
    // fails as syntax at EXPECT password.
    if (!peek().is("password") && peek().kind == TokenKind::Identifier) {
      unsupported("ALTER USER ... SET " + upper(peek().text) + " (update the dm_user object)", peek().column);
    }
    expect("password");
    stmt.password = stringLiteral();
    return stmt;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int depth_ = 0;

 public:
  // Public so that parseTokens can move it out once parsing is done.
  std::vector<int> pinned_;
};

}  // namespace

ParsedStatement parseTokens(std::vector<Token> tokens) {
  Parser parser(std::move(tokens));
  ParsedStatement parsed;
  // The statement is built before pinned_ is read, because pinned_ fills up during parsing.
  parsed.statement = std::make_shared<const Statement>(parser.statement());
  parsed.pinned = std::move(parser.pinned_);
  if (!std::holds_alternative<SelectStmt>(*parsed.statement)) {
    // Statements that change the docbase read their values off the tree: each text its own parse.
    parsed.pinned.clear();
    for (const auto& t : parser.tokens()) {
      if (t.slot >= 0) parsed.pinned.push_back(t.slot);
    }
  }
  return parsed;
}

// Keeps the tree and drops the pinned slots.
std::shared_ptr<const Statement> parse(const std::string& text) { return parseTokens(tokenize(text)).statement; }

}  // namespace docbase::dql
