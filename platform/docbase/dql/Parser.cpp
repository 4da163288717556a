#include "dql/Parser.h"

#include <algorithm>
#include <cctype>

#include "dfc/Error.h"
#include "dql/Token.h"

namespace docbase::dql {
namespace {

// Deep nesting is refused rather than allowed to exhaust the stack.
constexpr int kMaxDepth = 200;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Statement statement() {
    Statement result = [&]() -> Statement {
      if (peek().is("select")) return select();
      if (accept("change")) return change();
      if (accept("update")) return update();
      if (accept("delete")) return remove();
      if (accept("create")) {
        if (accept("type")) return createType();
        if (accept("group")) return createGroup();
        return createObject();
      }
      if (accept("drop")) {
        expect("type");
        return DropTypeStmt{identifier()};
      }
      if (accept("alter")) {
        if (accept("type")) return alterType();
        if (accept("group")) return alterGroup();
        if (accept("user")) return alterUser();
        fail();
      }
      fail();
    }();
    acceptSymbol(";");
    if (peek().kind != TokenKind::End) fail();
    return result;
  }

 private:
  const Token& peek(std::size_t ahead = 0) const {
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
  }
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
    const std::string near = t.kind == TokenKind::End      ? "end of statement"
                             : t.kind == TokenKind::String ? "'" + t.text + "'"
                                                           : t.text;
    throw DFCLib::Error("[DQL_E_SYNTAX] near \"" + near + "\" at column " + std::to_string(t.column));
  }
  std::string identifier() {
    if (peek().kind != TokenKind::Identifier) fail();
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
      if (++parser.depth_ > kMaxDepth) {
        throw DFCLib::Error("[DQL_E_SYNTAX] statement nested too deeply at column " +
                            std::to_string(parser.peek().column));
      }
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
      accept("as");
      if (peek().kind == TokenKind::Identifier && !isClauseKeyword(peek()) && !isReserved(peek())) {
        item.alias = identifier();
      }
      stmt.from.push_back(std::move(item));
    } while (acceptSymbol(","));
    if (accept("where")) stmt.where = expression();
    if (accept("order")) {
      expect("by");
      do {
        OrderItem item;
        item.expr = operand();
        if (accept("desc")) item.descending = true;
        else accept("asc");
        stmt.orderBy.push_back(std::move(item));
      } while (acceptSymbol(","));
    }
    return stmt;
  }

  static bool isReserved(const Token& t) {
    for (const char* k : {"select", "from", "where", "and", "or", "not", "order", "by", "in", "like", "is", "any",
                          "escape", "as", "distinct", "union", "group", "asc", "desc"}) {
      if (t.is(k)) return true;
    }
    return false;
  }

  static bool isClauseKeyword(const Token& t) {
    for (const char* k : {"where", "order", "union", "group", "having", "enable"}) {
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
    if (peek().is("not")) {
      auto e = make(Expr::Kind::Not, next().column);
      e->args = {negation()};
      return e;
    }
    return predicate();
  }

  ExprPtr predicate() {
    const int column = peek().column;
    if (accept("any")) {
      DepthGuard guard(*this);
      auto e = make(Expr::Kind::Any, column);
      e->args = {predicate()};
      return e;
    }
    if (peek().is("folder") || peek().is("cabinet")) {
      if (peek(1).isSymbol("(")) return folder();
    }
    auto left = operand();
    const Token& t = peek();
    if (t.kind == TokenKind::Symbol && (t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "<" ||
                                        t.text == ">" || t.text == "<=" || t.text == ">=")) {
      auto e = make(Expr::Kind::Compare, t.column);
      e->op = t.text == "!=" ? "<>" : t.text;
      next();
      e->args = {left, operand()};
      return e;
    }
    bool negated = false;
    if (peek().is("not") && (peek(1).is("like") || peek(1).is("in"))) {
      next();
      negated = true;
    }
    if (accept("like")) {
      auto e = make(Expr::Kind::Like, column);
      e->negated = negated;
      e->args = {left, operand()};
      if (accept("escape")) e->args.push_back(operand());
      return e;
    }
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
      e->negated = accept("not");
      if (accept("null")) e->op = "null";
      else if (accept("nullstring")) e->op = "nullstring";
      else if (accept("nulldate")) e->op = "nulldate";
      else if (accept("nullint")) e->op = "nullint";
      else fail();
      e->args = {left};
      return e;
    }
    return left;
  }

  ExprPtr folder() {
    auto e = make(Expr::Kind::Folder, peek().column);
    e->op = lower(next().text);
    expectSymbol("(");
    if (peek().is("id") && peek(1).isSymbol("(")) {
      next();
      next();
      e->byId = true;
      e->text = stringLiteral();
      expectSymbol(")");
    } else {
      e->text = stringLiteral();
    }
    if (acceptSymbol(",")) {
      expect("descend");
      e->descend = true;
    }
    expectSymbol(")");
    return e;
  }

  ExprPtr operand() {
    DepthGuard guard(*this);
    const Token& t = peek();
    switch (t.kind) {
      case TokenKind::String: {
        auto e = make(Expr::Kind::String, t.column);
        e->text = next().text;
        return e;
      }
      case TokenKind::Number: {
        auto e = make(Expr::Kind::Number, t.column);
        e->text = next().text;
        if (std::count(e->text.begin(), e->text.end(), '.') > 1) {
          --pos_;
          fail();
        }
        return e;
      }
      case TokenKind::Symbol:
        if (t.text == "-" && peek(1).kind == TokenKind::Number) {
          next();
          auto e = make(Expr::Kind::Number, t.column);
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
        fail();
      case TokenKind::Identifier:
        break;
      case TokenKind::End:
        fail();
    }
    if (t.is("true") || t.is("false")) {
      auto e = make(Expr::Kind::Boolean, t.column);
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
      if (function == "count") {
        expectSymbol("*");
        expectSymbol(")");
        return make(Expr::Kind::CountStar, column);
      }
      if (function != "upper" && function != "lower" && function != "id" && function != "date") {
        pos_ -= 2;
        fail();
      }
      auto e = make(Expr::Kind::Function, column);
      e->text = function;
      if (!peek().isSymbol(")")) {
        do {
          e->args.push_back(operand());
        } while (acceptSymbol(","));
      }
      expectSymbol(")");
      return e;
    }
    if (isReserved(t)) fail();
    auto e = make(Expr::Kind::Column, t.column);
    e->text = identifier();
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
    expect("objects");
    expect("to");
    stmt.toType = identifier();
    if (accept("where")) stmt.where = expression();
    return stmt;
  }

  std::vector<UpdateOp> updateOps(bool allowEmpty) {
    std::vector<UpdateOp> ops;
    for (;;) {
      UpdateOp op;
      op.column = peek().column;
      if (accept("set")) {
        op.kind = UpdateOp::Kind::Set;
        op.attr = identifier();
        if (acceptSymbol("[")) {
          if (peek().kind != TokenKind::Number) fail();
          const std::string digits = next().text;
          if (digits.find('.') != std::string::npos || digits.size() > 6) fail();
          op.index = std::stoi(digits);
          expectSymbol("]");
        }
        expectSymbol("=");
        op.value = operand();
      } else if (accept("append")) {
        op.kind = UpdateOp::Kind::Append;
        op.attr = identifier();
        expectSymbol("=");
        op.value = operand();
      } else if (accept("truncate")) {
        op.kind = UpdateOp::Kind::Truncate;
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

  // "<type> [(ALL)] OBJECTS", the head of UPDATE and DELETE; returns the type.
  std::string objectsOf(int& column) {
    column = peek().column;
    std::string type = identifier();
    if (acceptSymbol("(")) {
      expect("all");
      expectSymbol(")");
    }
    expect("objects");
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
    const auto kind = kindFromName(kindName);
    if (!kind) {
      --pos_;
      fail();
    }
    def.kind = *kind;
    if (acceptSymbol("(")) {
      if (peek().kind != TokenKind::Number || peek().text.size() > 5) fail();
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
    stmt.name = identifier();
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
    stmt.name = identifier();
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
    do {
      names.push_back(name());
    } while (acceptSymbol(","));
    return names;
  }

  CreateGroupStmt createGroup() {
    CreateGroupStmt stmt;
    stmt.name = name();
    accept("with");
    if (accept("members")) stmt.members = members();
    return stmt;
  }

  AlterGroupStmt alterGroup() {
    AlterGroupStmt stmt;
    stmt.name = name();
    if (accept("add")) stmt.add = true;
    else if (accept("drop")) stmt.add = false;
    else fail();
    stmt.members = members();
    return stmt;
  }

  AlterUserStmt alterUser() {
    AlterUserStmt stmt;
    stmt.name = name();
    expect("set");
    expect("password");
    stmt.password = stringLiteral();
    return stmt;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::shared_ptr<const Statement> parse(const std::string& text) {
  Parser parser(tokenize(text));
  return std::make_shared<const Statement>(parser.statement());
}

}  // namespace docbase::dql
