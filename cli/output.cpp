// SPDX-License-Identifier: MIT
#include "output.h"

#include <cstdio>
#include <iterator>

#include <nlohmann/json.hpp>

#include "orvtype/orvtype.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

// Pads to four upper-case digits, so 0x61 becomes "0x0061". The six characters and the final NUL
// fit the buffer of 8.
std::string Hex(uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

// A small detector result keeps two digits, a larger one gets four: 5 gives "0x05" and 0x6100
// gives "0x6100".
std::string ResultHex(uint16_t result) {
    char text[8];
    std::snprintf(text, sizeof text, result > 0xFF ? "0x%04X" : "0x%02X", result);
    return text;
}

// Building a JSON string from a null pointer would be undefined behaviour, so absence is turned
// into JSON null here.
Json OrNull(const char *text) { return text != nullptr ? Json(text) : Json(nullptr); }

// The length of the well-formed UTF-8 sequence at `i`, or 0.
size_t Utf8At(const std::string &s, size_t i) {
    // IsUtf8 and Lossy both use this test, so a text that IsUtf8 accepts would come out of Lossy
    // unchanged.
    return static_cast<size_t>(ORVUtf8Length(s.data(), static_cast<int64_t>(s.size()), static_cast<int64_t>(i)));
}

// Every byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::string Lossy(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8At(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by a single byte, so that a valid character right after a bad byte is kept.
            // Two stray bytes give two replacement marks.
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

// Paths are bytes. A name that is UTF-8 is the "path" string itself; any
// other also gets "path_bytes", its exact bytes, beside a readable "path".
void PutPath(Json &j, const std::string &path) {
    if (IsUtf8(path)) {
        j["path"] = path;
        return;
    }
    j["path"] = Lossy(path);
    Json bytes = Json::array();
    // The cast keeps bytes from 0x80 up positive where char is signed. The name "a" followed by
    // byte 0xFF gives path_bytes [97, 255].
    for (char c : path) bytes.push_back(static_cast<unsigned char>(c));
    j["path_bytes"] = std::move(bytes);
}

std::string Dump(const Json &j) {
    // Indent -1 puts the object on one line, as JSON Lines needs, and false leaves UTF-8
    // unescaped. The replace handler matters for strings that were not passed through Lossy: the
    // default one throws on malformed UTF-8.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Why the walk ended, as the walk reported it.
const char *EndReason(uint32_t end) {
    switch (end) {
        case ORV_WALK_ACCEPTED: return "accepted";
        case ORV_WALK_LENGTH_ZERO: return "record length 0";
        case ORV_WALK_PAST_END: return "record past the end of the list";
        default: return "end of list";
    }
}

// The order of the tests carries the meaning: the result is looked at only after a detector is
// known to have been called. A non-zero result that was not accepted reads "other subtype", a zero
// one "rejected".
const char *StepOutcome(const ORVWalkStep &step) {
    if (step.accepted) return "accepted";
    if (step.slot < 0) return "no family";
    if (!step.called) return "no header";
    if (step.result != 0) return "other subtype";
    return "rejected";
}

// For text output; the JSON functions use OrNull instead, so that a reader can tell a missing name
// from a real one.
const char *NameOf(uint16_t code) {
    const char *name = ORVGetTypeName(code);
    return name != nullptr ? name : "unknown family";
}

// ORV_ORIGIN_* as JSON and --explain spell them.
const char *OriginName(uint16_t origin) {
    // Indexed by the numeric origin, so the strings must stay in the order of the ORV_ORIGIN_*
    // values. A number past the end reads as "none".
    static const char *const kNames[] = {"none", "family", "table", "text", "naplps", "data", "empty"};
    return origin < std::size(kNames) ? kNames[origin] : "none";
}

// The one-line label: the name, then ", CHARSET" for text.
std::string Label(const ORVDescription &d) {
    std::string label = d.name != nullptr ? d.name : "unrecognised";
    if (d.charset != nullptr) label.append(", ").append(d.charset);
    return label;
}

// The full media type: with "; charset=" for text.
std::string MediaType(const ORVDescription &d) {
    // A missing media type falls back to application/octet-stream, while the "mime" key in JSON
    // stays null in that case.
    std::string type = d.mime != nullptr ? d.mime : "application/octet-stream";
    if (d.charset != nullptr) type.append("; charset=").append(d.charset);
    return type;
}

// What the tool once called the catch-all's class, kept for readers of the
// JSON: text, naplps or data, for a 0x1200 answer only.
const char *CatchAllClass(const ORVDescription &d) {
    // The charset decides first, whatever the origin; without one, an origin other than NAPLPS
    // counts as data.
    if (d.charset != nullptr) return "text";
    return d.origin == ORV_ORIGIN_NAPLPS ? "naplps" : "data";
}

// Builds an indented block that RenderOne puts below the result line: source size, a table of the
// steps, where the walk stopped, then the description. The column widths in the format below match
// the heading, so change both together.
std::string ExplainText(const Explanation &e, const ORVDescription &d) {
    std::string text;
    char line[512];
    if (!e.opened) return "    the source could not be opened\n";
    std::snprintf(line, sizeof line, "    source: %d bytes, header %d bytes\n", e.size, e.headerLength);
    text += line;
    text += "    record  code    result  outcome        name\n";
    for (const ORVWalkStep &step : e.steps) {
        std::snprintf(line, sizeof line, "    %6u  %s  %-6s  %-13s  %s\n", step.index, Hex(step.code).c_str(),
                      step.called ? ResultHex(step.result).c_str() : "-", StepOutcome(step), NameOf(step.code));
        text += line;
    }
    if (e.incomplete) text += "    (some records are missing: out of memory)\n";
    // A negative lastIndex means that no record was visited, so there is no step to name.
    if (e.lastIndex < 0)
        text += "    walk stopped: the list is empty\n";
    else if (e.end == ORV_WALK_ACCEPTED)
        text += "    walk stopped at record " + std::to_string(e.lastIndex) + ": accepted\n";
    else
        text += "    walk stopped after record " + std::to_string(e.lastIndex) + ": " + EndReason(e.end) +
                ", no match\n";
    text.append("    described as ").append(Label(d)).append(" (origin ").append(OriginName(d.origin));
    if (d.format != nullptr) text.append(", format ").append(d.format);
    text += ")";
    if (d.reason != nullptr) text.append(": ").append(d.reason);
    return text + "\n";
}

// Holds the same facts as ExplainText under keys. Json is an ordered_json, so keys appear in the
// order assigned here. For a source that was not opened the object has the single key "opened".
Json ExplainJson(const Explanation &e, const ORVDescription &d) {
    Json j;
    j["opened"] = e.opened;
    if (!e.opened) return j;
    j["size"] = e.size;
    j["header_length"] = e.headerLength;
    Json records = Json::array();
    for (const ORVWalkStep &step : e.steps) {
        Json r;
        r["index"] = step.index;
        r["code"] = step.code;
        r["code_hex"] = Hex(step.code);
        r["name"] = OrNull(ORVGetTypeName(step.code));
        r["slot"] = step.slot >= 0 ? Json(step.slot) : Json(nullptr);
        r["called"] = step.called;
        // Null means that no detector ran, which differs from a detector that ran and returned 0.
        r["result"] = step.called ? Json(step.result) : Json(nullptr);
        r["accepted"] = step.accepted;
        records.push_back(std::move(r));
    }
    j["records"] = std::move(records);
    if (e.incomplete) j["incomplete"] = true;
    // The nested pairs make an object with index and reason. This reason tells how the walk ended;
    // the top-level one below belongs to the description.
    j["stopped"] = {{"index", e.lastIndex >= 0 ? Json(e.lastIndex) : Json(nullptr)},
                    {"reason", EndReason(e.end)}};
    j["origin"] = OriginName(d.origin);
    j["reason"] = OrNull(d.reason);
    return j;
}

// A control byte in a name would break its line in two: it is shown as a
// backslash and three octal digits (a newline as \\012).
void AppendName(std::string &out, const std::string &path, bool raw) {
    if (raw) {
        out += path;
        return;
    }
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable. A backslash already in
        // the name is not escaped.
        if (c < 0x20 || c == 0x7F) {
            // Room for the backslash, three digits and the NUL: a tab becomes \011, and 0x7F, the
            // highest value escaped, \177.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
}

// Returns a reference, hence the static string for standard input; otherwise the result lives as
// long as the input does.
const std::string &DisplayPath(const Input &input) {
    static const std::string stdinName = "-";
    return input.kind == InputKind::Stdin ? stdinName : input.path;
}

}  // namespace

// Steps from sequence to sequence and stops at the first malformed one. An empty text counts as
// UTF-8.
bool IsUtf8(const std::string &text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8At(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

namespace {

// Handles four cases in turn, each of which returns: notes, links, failures, then identified
// files. Notes go to err and the rest to out. A null member means an input of the command line or
// a walk; otherwise the member adds its keys in JSON and its limit in text.
void RenderOne(const Input &input, const Outcome &outcome, const Options &options, const TypeList &list,
               std::string &out, std::string &err, const Member *member) {
    const std::string &path = DisplayPath(input);
    // A member's JSON names its archives and itself.
    auto putMember = [member](Json &j) {
        if (member == nullptr) return;
        Json chain = Json::array();
        for (const std::string &c : member->container) chain.push_back(IsUtf8(c) ? c : Lossy(c));
        j["container"] = std::move(chain);
        // A member without a name gets null here, so the key is present either way.
        j["member"] = member->name.empty() ? Json(nullptr)
                                           : Json(IsUtf8(member->name) ? member->name : Lossy(member->name));
        if (!member->limit.empty()) j["limit"] = member->limit;
    };
    // A note is plain text on err even with --json, so it never mixes with the records. The
    // outcome's own note takes precedence over the input's message.
    if (input.kind == InputKind::Note || !outcome.note.empty()) {
        err += "orvtype: ";
        AppendName(err, path, options.rawNames);
        err += ": " + (outcome.note.empty() ? input.message : outcome.note) + "\n";
        return;
    }
    const bool json = options.form == Form::Json;
    if (input.kind == InputKind::Link) {
        if (json) {
            Json j;
            PutPath(j, path);
            j["link"] = IsUtf8(input.message) ? input.message : Lossy(input.message);
            // Built from the stored value, which has already been made valid UTF-8, and not from
            // the raw target.
            j["label"] = "symbolic link to " + j["link"].get<std::string>();
            j["media_type"] = "inode/symlink";
            out += Dump(j);
            return;
        }
        if (!options.brief) {
            AppendName(out, path, options.rawNames);
            out += ": ";
        }
        // The --code form shares the text of the default one, because a link has no type code to
        // print.
        if (options.form == Form::Mime) {
            out += "inode/symlink";
        } else {
            out += "symbolic link to ";
            AppendName(out, input.message, options.rawNames);
        }
        out += '\n';
        return;
    }
    // Every input has its line, a failure too, so that lines pair with inputs.
    if (!outcome.error.empty()) {
        if (json) {
            Json j;
            PutPath(j, path);
            j["error"] = outcome.error;
            j["opened"] = false;  // the library had no source to describe
            j["origin"] = OriginName(ORV_ORIGIN_NONE);
            putMember(j);
            out += Dump(j);
            return;
        }
        if (!options.brief) {
            AppendName(out, path, options.rawNames);
            out += ": ";
        }
        // With an action the error becomes its detail: action A and error E print "A (E)".
        if (outcome.action.empty())
            out += outcome.error;
        else
            out.append(outcome.action).append(" (").append(outcome.error).append(")");
        out += '\n';
        return;
    }

    // 0xFFFF is the code for "not recognised"; outcome.index has no meaning then and is not
    // printed.
    const bool matched = outcome.code != 0xFFFF;
    const ORVDescription &d = outcome.description;

    if (json) {
        Json j;
        PutPath(j, path);
        j["code"] = outcome.code;
        j["code_hex"] = Hex(outcome.code);
        j["name"] = OrNull(d.name);
        j["mime"] = OrNull(d.mime);
        j["format"] = OrNull(d.format);
        j["origin"] = OriginName(d.origin);
        j["extension"] = OrNull(d.extension);
        j["charset"] = OrNull(d.charset);
        j["reason"] = OrNull(d.reason);
        j["opened"] = d.opened != 0;
        j["label"] = Label(d);
        j["media_type"] = MediaType(d);
        if (outcome.code == 0x1200) j["class"] = CatchAllClass(d);
        // The key exists for a caller's list alone: the position of the matching record, or null
        // when none matched.
        if (!list.builtIn) j["index"] = matched ? Json(outcome.index) : Json(nullptr);
        if (options.explain) j["explain"] = ExplainJson(outcome.explanation, d);
        putMember(j);
        out += Dump(j);
        return;
    }

    if (!options.brief) {
        AppendName(out, path, options.rawNames);
        out += ": ";
    }
    // With a caller's list the line shows the position first, as in "scan.bmp: [1] NAME (0x6100)"
    // for the second code of the list. Without a match the bracket is left out.
    if (!list.builtIn && matched) out.append("[").append(std::to_string(outcome.index)).append("] ");
    switch (options.form) {
        case Form::Mime: out += MediaType(d); break;
        case Form::Code: out += Hex(outcome.code); break;
        // Serves the Name form; Json has returned above.
        default: out.append(Label(d)).append(" (").append(Hex(outcome.code)).append(")"); break;
    }
    if (member != nullptr && !member->limit.empty()) out.append(" [").append(member->limit).append("]");
    out += '\n';
    if (options.explain) out += ExplainText(outcome.explanation, d);
}

}  // namespace

void Render(const Input &input, const Outcome &outcome, const Options &options, const TypeList &list,
            std::string &out, std::string &err) {
    RenderOne(input, outcome, options, list, out, err, nullptr);
}

// Dresses a member up as an input with an outcome, so that RenderOne formats it like a file. The
// container must hold at least one name, since front() on an empty vector is undefined.
void RenderMember(const Member &m, const Options &options, const TypeList &list, std::string &out) {
    Options plain = options;
    plain.explain = false;  // the walk is shown for the input only
    Input in;
    in.path = m.container.front();
    // Joins the outer archives and the member with "//": containers a.zip and b.tar with member
    // c.txt give "a.zip//b.tar//c.txt". An unnamed member is shown under its container's path
    // alone.
    for (size_t i = 1; i < m.container.size(); ++i) in.path.append("//").append(m.container[i]);
    if (!m.name.empty()) in.path.append("//").append(m.name);
    Outcome o;
    o.error = m.error;
    o.code = m.code;
    o.index = m.index;
    o.description = m.description;
    // RenderOne needs a target for notes; this one is dropped on return, as the function has no
    // stream for them.
    std::string err;
    RenderOne(in, o, plain, list, out, err, &m);
}

// Walks two library tables one after the other, families and then built-in types. As text each has
// a heading; as JSON the "table" key tells the rows apart, so headings are left out.
std::string RenderFamilies(const Options &options) {
    std::string text;
    const bool json = options.form == Form::Json;
    char line[512];
    if (!json)
        text +=
            "Families, in the order of the family table (the first slot of a family is used):\n"
            "  slot  family  input   name; media type\n";
    ORVFamilySlot f;
    // A return of 0 marks the end of the table, so the number of slots is not needed; f is filled
    // anew on each round.
    for (int slot = 0; ORVFamilySlotAt(slot, &f) != 0; ++slot) {
        const bool used = f.used != 0;
        const char *input = f.input == ORV_INPUT_STREAM ? "stream" : "header";
        if (json) {
            Json j;
            j["table"] = "family";
            j["slot"] = slot;
            j["family"] = f.family;
            j["family_hex"] = Hex(f.family);
            j["input"] = input;
            j["used"] = used;
            j["name"] = OrNull(ORVGetTypeName(f.family));
            j["mime"] = OrNull(ORVGetTypeMime(f.family));
            text += Dump(j);
            continue;
        }
        const char *mime = ORVGetTypeMime(f.family);
        // The four trailing strings are name, separator, media type and remark. Separator and
        // media type are both empty when there is none, so no stray "; " is printed.
        std::snprintf(line, sizeof line, "  %4d  %s  %-6s  %s%s%s%s\n", slot, Hex(f.family).c_str(), input,
                      NameOf(f.family), mime != nullptr ? "; " : "", mime != nullptr ? mime : "",
                      used ? "" : " (second slot, never used)");
        text += line;
    }
    if (!json)
        text +=
            "\nBuilt-in type list, in the order tried (the first record that matches wins):\n"
            "  index  code    name; media type\n";
    // The order matters to the reader: the index printed is the rank in which a record is tried,
    // and the first match wins.
    for (int index = 0; index < ORVBuiltInTypeCount(); ++index) {
        const uint16_t code = ORVBuiltInTypeCode(index);
        if (json) {
            Json j;
            j["table"] = "builtin";
            j["index"] = index;
            j["code"] = code;
            j["code_hex"] = Hex(code);
            j["name"] = OrNull(ORVGetTypeName(code));
            j["mime"] = OrNull(ORVGetTypeMime(code));
            text += Dump(j);
            continue;
        }
        const char *mime = ORVGetTypeMime(code);
        std::snprintf(line, sizeof line, "  %5d  %s  %s%s%s\n", index, Hex(code).c_str(), NameOf(code),
                      mime != nullptr ? "; " : "", mime != nullptr ? mime : "");
        text += line;
    }
    return text;
}

}  // namespace cli
