/*
 * Reads and writes the JSON texts that the page's socket carries. Reading has two steps: Reader
 * walks the text once and builds a tree of Nodes, failing at the first syntax error; then
 * read_page_message, read_pick and read_token_message check the tree's shape and turn it into
 * typed messages or a failure. A call's "args" is checked for syntax but cut out of the source
 * text by its offsets, so a tree is of use only with the text it came from. The writers at the end
 * join strings, escaping plain texts and splicing in parts that are already JSON.
 */
#include "bridge/message.hpp"

#include <fmt/format.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "model/json_writer.hpp"

namespace corvella::bridge {

namespace {

// A parsed JSON value with the bounds of its text. Nodes below a value that is only
// checked (the call's "args", which is handed on as text) are not kept.
//
// The model's JSON reader (model/json_value.hpp) is not used: it keeps no text bounds, and the
// bridge hands "args" on as the page wrote it, not as a value written again.
struct Member;
struct Node {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  std::string string;
  std::vector<Node> items;
  std::vector<Member> members;  // in the order of the text
  // Half-open byte offsets into the text that was read. read_id and the copy of args cut that same
  // text with them again.
  std::size_t begin = 0, end = 0;

  const Node* member(std::string_view key) const;
};

struct Member {
  std::string key;
  Node value;
};

// Scans in text order, so the first of two equal keys wins: {"id":1,"id":2} gives 1. A node that
// is not an object has no members and yields null, which lets read_pick ask for a filter's members
// before it checks the filter's type.
const Node* Node::member(std::string_view key) const {
  for (const Member& m : members)
    if (m.key == key) return &m.value;
  return nullptr;
}

// A strict RFC 8259 reader. Nesting is bounded so that a deep message cannot exhaust the
// socket thread's stack.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // The whole text as one value; `keep_below` decides for each member of the top-level
  // object whether its children are kept.
  bool document(Node& out, bool (*keep_member)(std::string_view)) {
    // White space may surround the value, but nothing else may follow it: the index must end up at
    // the end of the text, so "{} x" fails.
    ws();
    if (!value(out, 1, true, keep_member)) return false;
    ws();
    return i_ == s_.size();
  }

 private:
  static constexpr int kMaxDepth = 256;

  bool value(Node& out, int depth, bool keep, bool (*keep_member)(std::string_view)) {
    // The top value has depth 1 and each level adds one, so 256 nested arrays pass and a 257th
    // fails. The test for the end catches a missing value, as in "[1,", and keeps the read of
    // s_[i_] below in range.
    if (depth > kMaxDepth || i_ >= s_.size()) return false;
    out.begin = i_;
    const char c = s_[i_];
    bool ok;
    if (c == '"') {
      out.type = Node::Type::String;
      ok = string(keep ? &out.string : nullptr);
    } else if (c == '{') {
      out.type = Node::Type::Object;
      ok = object(out, depth, keep, keep_member);
    } else if (c == '[') {
      out.type = Node::Type::Array;
      ok = array(out, depth, keep);
    } else if (literal("true")) {
      out.type = Node::Type::Bool;
      out.boolean = true;
      ok = true;
    } else if (literal("false")) {
      out.type = Node::Type::Bool;
      ok = true;
    } else if (literal("null")) {
      // A Node starts as Null with boolean false, so null has nothing to set and false sets just
      // the type. This relies on the callers passing a fresh node.
      ok = true;
    } else {
      // Whatever starts no other kind of value is tried as a number, so stray characters fail
      // there, such as the closing bracket in "[1,]".
      out.type = Node::Type::Number;
      ok = number();
    }
    out.end = i_;
    return ok;
  }

  bool object(Node& out, int depth, bool keep, bool (*keep_member)(std::string_view)) {
    ++i_;
    ws();
    if (eat('}')) return true;
    for (;;) {
      ws();
      std::string key;
      if (!string(&key)) return false;
      ws();
      if (!eat(':')) return false;
      ws();
      Node child;
      // The recursive call passes a null keep_member, so the choice by key is made in the
      // top-level object alone and an "args" deeper down is nothing special. A child that is not
      // kept still gets its type and bounds and is still added to a kept parent, which is how
      // read_page_message finds args.
      const bool keep_child = keep && (keep_member == nullptr || keep_member(key));
      if (!value(child, depth + 1, keep_child, nullptr)) return false;
      if (keep) out.members.push_back(Member{std::move(key), std::move(child)});
      ws();
      if (eat(',')) continue;
      return eat('}');
    }
  }

  bool array(Node& out, int depth, bool keep) {
    ++i_;
    ws();
    if (eat(']')) return true;
    for (;;) {
      ws();
      Node child;
      if (!value(child, depth + 1, keep, nullptr)) return false;
      if (keep) out.items.push_back(std::move(child));
      ws();
      if (eat(',')) continue;
      return eat(']');
    }
  }

  bool string(std::string* out) {
    if (!eat('"')) return false;
    while (i_ < s_.size()) {
      // Unsigned, because where char is signed the bytes of non-ASCII UTF-8 would be negative and
      // would fail the test for control characters below.
      const unsigned char c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        if (out) out->push_back(static_cast<char>(c));
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      char plain = 0;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          plain = e;
          break;
        case 'b':
          plain = '\b';
          break;
        case 'f':
          plain = '\f';
          break;
        case 'n':
          plain = '\n';
          break;
        case 'r':
          plain = '\r';
          break;
        case 't':
          plain = '\t';
          break;
        case 'u': {
          unsigned cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
            const std::size_t back = i_;
            i_ += 2;
            unsigned lo;
            if (!hex4(lo)) return false;
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else {
              i_ = back;
            }
          }
          if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // an unpaired half is not text
          if (out) append_utf8(*out, cp);
          continue;
        }
        default:
          return false;
      }
      if (out) out->push_back(plain);
    }
    return false;
  }

  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  bool eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool literal(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  bool digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > start;
  }
  bool number() {
    eat('-');
    // A leading 0 ends the whole part. In "01" the 1 is left over, and the caller fails on it
    // because it expects a comma, a closing bracket or the end.
    if (!eat('0') && !digits()) return false;
    if (eat('.') && !digits()) return false;
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return true;
  }
  bool hex4(unsigned& cp) {
    if (i_ + 4 > s_.size()) return false;
    // Each digit shifts the earlier ones up by four bits, so 20ac becomes 0x20AC.
    cp = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      cp <<= 4;
      if (h >= '0' && h <= '9')
        cp |= unsigned(h - '0');
      else if (h >= 'a' && h <= 'f')
        cp |= unsigned(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        cp |= unsigned(h - 'A' + 10);
      else
        return false;
    }
    return true;
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

bool keep_all_but_args(std::string_view key) { return key != "args"; }

// A call id the page can match: a non-negative integer without fraction or exponent.
std::optional<std::string> read_id(std::string_view text, const Node* id) {
  if (id == nullptr || id->type != Node::Type::Number) return std::nullopt;
  std::string_view digits = text.substr(id->begin, id->end - id->begin);
  // At most 16 digits pass. The loop then refuses a sign, a fraction and an exponent, so -1, 1.0
  // and 1e3 are valid JSON numbers but no ids.
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  return std::string(digits);
}

Result<PickRequest> read_pick(const Node& pick) {
  if (pick.type != Node::Type::Object) return fail("Invalid message: pick must be an object");
  PickRequest request;
  if (const Node* folder = pick.member("folder")) {
    if (folder->type != Node::Type::Bool) return fail("Invalid message: folder must be a boolean");
    request.folder = folder->boolean;
  }
  // A null "filters" counts as absent, while a null "folder" is an error.
  if (const Node* filters = pick.member("filters"); filters && filters->type != Node::Type::Null) {
    if (filters->type != Node::Type::Array) return fail("Invalid message: filters must be a list");
    for (const Node& f : filters->items) {
      const Node* name = f.member("name");
      const Node* exts = f.member("extensions");
      if (f.type != Node::Type::Object || !name || name->type != Node::Type::String || !exts ||
          exts->type != Node::Type::Array) {
        return fail("Invalid message: a filter needs a name and extensions");
      }
      PickFilter filter{name->string, {}};
      for (const Node& e : exts->items) {
        if (e.type != Node::Type::String) return fail("Invalid message: extensions are texts");
        filter.extensions.push_back(e.string);
      }
      request.filters.push_back(std::move(filter));
    }
  }
  return request;
}

}  // namespace

PageMessage read_page_message(std::string_view text) {
  PageMessage out;
  Node root;
  Reader reader(text);
  out.json = reader.document(root, keep_all_but_args);
  if (!out.json || root.type != Node::Type::Object) {
    out.body = fail("Invalid message: not a JSON object");
    return out;
  }
  // Read before the call itself is checked, so that a later failure still carries the id its
  // answer needs.
  out.id = read_id(text, root.member("id"));
  if (!out.id) {
    out.body = fail("Invalid message: id must be a whole number");
    return out;
  }
  const Node* invoke = root.member("invoke");
  const Node* pick = root.member("pick");
  // Presence counts, not the value: {"id":1,"invoke":null,"pick":{}} is refused for having both,
  // just as a message with neither is.
  if ((invoke != nullptr) == (pick != nullptr)) {
    out.body = fail("Invalid message: expected one of invoke or pick");
    return out;
  }
  if (invoke) {
    if (invoke->type != Node::Type::String) {
      out.body = fail("Invalid message: invoke must be a command name");
      return out;
    }
    InvokeMessage call{invoke->string, "{}"};
    if (const Node* args = root.member("args")) {
      // Args may be any JSON value, not just an object, and keeps the page's own spacing and
      // escapes.
      call.args_json = std::string(text.substr(args->begin, args->end - args->begin));
    }
    out.body = PageCall(std::move(call));
    return out;
  }
  auto request = read_pick(*pick);
  if (!request.ok()) {
    out.body = fail(request.error().message);
    return out;
  }
  out.body = PageCall(PickMessage{std::move(*request)});
  return out;
}

std::optional<std::string> read_token_message(std::string_view text) {
  Node root;
  Reader reader(text);
  if (!reader.document(root, nullptr) || root.type != Node::Type::Object) return std::nullopt;
  const Node* token = root.member("token");
  // Counting the members refuses extra keys and also a repeated "token", since each occurrence is
  // stored as a member of its own.
  if (!token || token->type != Node::Type::String || root.members.size() != 1) return std::nullopt;
  return token->string;
}

// The id and args_json go in unescaped, so both must already be JSON. Names, filters and
// extensions are escaped here.
std::string page_message_json(std::string_view id, const PageCall& call) {
  std::string out = "{\"id\":";
  out.append(id);
  if (const auto* invoke = std::get_if<InvokeMessage>(&call)) {
    out.append(",\"invoke\":").append(json_string(invoke->command));
    out.append(",\"args\":").append(invoke->args_json).append("}");
    return out;
  }
  const PickRequest& pick = std::get<PickMessage>(call).request;
  out.append(",\"pick\":{\"folder\":").append(pick.folder ? "true" : "false");
  out.append(",\"filters\":[");
  for (std::size_t i = 0; i < pick.filters.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append("{\"name\":").append(json_string(pick.filters[i].name)).append(",\"extensions\":[");
    for (std::size_t k = 0; k < pick.filters[i].extensions.size(); ++k) {
      if (k > 0) out.push_back(',');
      out.append(json_string(pick.filters[i].extensions[k]));
    }
    out.append("]}");
  }
  out.append("]}}");
  return out;
}

std::string token_message_json(std::string_view token) {
  return "{\"token\":" + json_string(token) + "}";
}

std::string ok_head(std::string_view id) {
  return std::string("{\"id\":").append(id).append(",\"ok\":");
}

// Only the message is escaped; the id is spliced in as it stands. Doubled braces are fmt's way to
// write a single one.
std::string err_message(std::string_view id, std::string_view message) {
  return fmt::format("{{\"id\":{},\"err\":{}}}", id, json_string(message));
}

// payload_json must be one complete JSON value, because it is not checked or escaped.
std::string event_message(std::string_view name, std::string_view payload_json) {
  return fmt::format("{{\"event\":{},\"payload\":{}}}", json_string(name), payload_json);
}

}  // namespace corvella::bridge
