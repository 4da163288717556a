// The parse tree of one DQL statement, as the parser builds it: names as written, nothing resolved.
// Immutable once built and shared through the statement cache.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "schema/TypeInfo.h"

namespace docbase::dql {

struct SelectStmt;
struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

struct Expr {
  enum class Kind {
    String,     // text
    Number,     // text holds the digits
    Boolean,    // text "1" or "0"
    Null,
    Column,     // qualifier (may be empty) . name
    Star,       // * in a select list
    CountStar,  // count(*)
    Function,   // text: the name, lower case (the binder knows which exist); args
    Not,        // args[0]
    And,        // args: every operand of a run of ANDs
    Or,         // args: every operand of a run of ORs
    Compare,    // op: = <> != < > <= >=; args[0], args[1]
    Like,       // args[0] LIKE args[1] [ESCAPE args[2]]; negated
    InList,     // args[0] IN (args[1..]); negated
    InSelect,   // args[0] IN (subquery); negated
    IsNull,     // args[0] IS NULL | NULLSTRING | NULLDATE | NULLID | NULLINT (op); negated
    Any,        // ANY args[0]: the predicate holds for some value position
    Folder,     // FOLDER(text) or FOLDER(ID(text)); op "cabinet" for CABINET; descend
    Subquery,   // a scalar subquery
    User,       // USER: the name of the session's user
  };
  Kind kind;
  int column = 0;  // where it starts in the statement text
  // String, Number, Folder: the literal's place among the statement's literals (-1: none). Its
  // value on a run comes from that run's text; `text` holds the value the tree was parsed with.
  int slot = -1;
  std::string text;
  std::string qualifier;
  std::string op;
  bool negated = false;
  bool descend = false;
  bool distinct = false;  // Function: an aggregate over distinct values
  bool byId = false;
  std::vector<ExprPtr> args;
  std::shared_ptr<const SelectStmt> subquery;
};

struct SelectItem {
  ExprPtr expr;
  std::string alias;
};

struct FromItem {
  std::string name;
  std::string alias;
  int column = 0;
  bool withDeleted = false;  // (DELETED): objects marked deleted too
};

struct OrderItem {
  ExprPtr expr;  // a Number for a position, else a column
  bool descending = false;
};

struct SelectStmt {
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<FromItem> from;
  ExprPtr where;
  std::vector<ExprPtr> groupBy;
  ExprPtr having;
  std::vector<OrderItem> orderBy;
  // ENABLE (...) hints that change the result; those that only steer performance are dropped.
  ExprPtr returnTop;      // RETURN_TOP n: a Number
  bool rowBased = false;  // ROW_BASED: repeating attributes one row per value, compared directly
  // FOR BROWSE|READ|WRITE|DELETE: only objects the user holds at that level (2, 3, 6, 7); 0: any.
  int forLevel = 0;
  int forColumn = 0;
};

struct UpdateOp {
  enum class Kind { Set, Append, Truncate, Link, Unlink };
  Kind kind = Kind::Set;
  std::string attr;
  std::optional<int> index;  // SET attr[i] = value
  ExprPtr value;
  std::string path;
  int column = 0;
};

struct ChangeStmt {
  std::string fromType;
  std::string toType;
  ExprPtr where;
  int column = 0;
  int toColumn = 0;
};

struct UpdateStmt {
  std::string type;
  std::vector<UpdateOp> ops;
  ExprPtr where;
  int column = 0;
};

struct CreateObjectStmt {
  std::string type;
  std::vector<UpdateOp> ops;
  int column = 0;
};

struct DeleteStmt {
  std::string type;
  ExprPtr where;
  int column = 0;
};

struct CreateTypeStmt {
  std::string name;
  int column = 0;  // where the name is
  std::string superType;  // empty: no supertype
  std::vector<AttrDef> attrs;
};

struct CreateGroupStmt {
  std::string name;
  int column = 0;  // where the name is
  std::vector<std::string> members;
};

struct AlterGroupStmt {
  std::string name;
  int column = 0;  // where the name is
  bool add = true;
  std::vector<std::string> members;
};

struct AlterTypeStmt {
  std::string name;
  int column = 0;  // where the name is
  std::vector<AttrDef> added;
};

struct AlterUserStmt {
  std::string name;
  int column = 0;  // where the name is
  std::string password;
};

struct DropStmt {
  enum class Kind { Group, User, Type };
  Kind kind = Kind::Group;
  std::string name;
  int column = 0;  // where the name is
};

using Statement = std::variant<SelectStmt, ChangeStmt, UpdateStmt, CreateObjectStmt, DeleteStmt, CreateTypeStmt,
                               AlterTypeStmt, CreateGroupStmt, AlterGroupStmt, AlterUserStmt, DropStmt>;

}  // namespace docbase::dql
