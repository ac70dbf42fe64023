// SPDX-License-Identifier: MIT
// Writes every list and count that the documents take from the library's
// tables, read through the library's own records (the built-in families and
// list, the formats beyond it): the header's format identifiers and count of
// records, the table of built-in codes in docs/c-api.md, the table of formats
// in docs/descriptions.md, the manual page's codes without a media type, and
// the counts the README and docs state. Nothing is parsed out of source.
//   orvtype_gen_docs --root DIR [--corpus DIR] (--write | --check)
// --check exits 1, naming each file that differs, when the tree is not what
// --write would make; --corpus adds the corpus's count of files.
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "detect/formats/format.h"
#include "front/families.h"
#include "front/family_table.h"

namespace {

std::string Hex(uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

const orv::Family *FamilyOf(uint16_t code) {
    for (const orv::Family &f : orv::kFamilies)
        if (f.code == (code & 0xFF00)) return &f;
    return nullptr;
}

// "0x0103–0x0108" for a row of consecutive codes, else "0x0305, 0x0307";
// `to` joins a range (an en dash in the tables, " to " in prose).
std::string CodeList(const std::vector<uint16_t> &codes, const std::string &to) {
    std::string out;
    for (size_t i = 0; i < codes.size();) {
        size_t j = i;
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += j - i >= 2 ? Hex(codes[i]) + to + Hex(codes[j]) : Hex(codes[i]);
        if (j - i == 1) out += ", " + Hex(codes[j]);
        i = j + 1;
    }
    return out;
}

// The built-in list's records, a code repeated at once written once, in
// rows of one family.
struct CodeRow {
    const orv::Family *family;
    std::vector<uint16_t> codes;
};
std::vector<CodeRow> CodeRows() {
    std::vector<CodeRow> rows;
    for (const orv::ListRecord &r : orv::kBuiltInList) {
        const orv::Family *f = FamilyOf(r.code);
        if (rows.empty() || rows.back().family != f) rows.push_back({f, {}});
        if (rows.back().codes.empty() || rows.back().codes.back() != r.code) rows.back().codes.push_back(r.code);
    }
    return rows;
}

int DistinctCodes() {
    std::set<uint16_t> codes;
    for (const orv::ListRecord &r : orv::kBuiltInList) codes.insert(r.code);
    return static_cast<int>(codes.size());
}

// The codes that stand twice, as prose: "0x0D00, 0x0E00 and 0x1800".
std::string Twice() {
    std::vector<std::string> twice;
    for (int i = 1; i < orv::kBuiltInCount; ++i)
        if (orv::kBuiltInList[i].code == orv::kBuiltInList[i - 1].code)
            twice.push_back(Hex(orv::kBuiltInList[i].code));
    std::string out;
    for (size_t i = 0; i < twice.size(); ++i)
        out += (i == 0 ? "" : i + 1 == twice.size() ? " and " : ", ") + twice[i];
    return out;
}

// A table cell: Markdown's own characters escaped, and a control byte shown
// as \ooo, so that a stray one in a table is seen.
std::string Cell(const char *value) {
    if (value == nullptr) return "\xE2\x80\x93";
    std::string out;
    for (const char *c = value; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        char escaped[8];
        switch (*c) {
            case '|': out += "\\|"; break;
            case '<': out += "&lt;"; break;
            case '*': out += "\\*"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
                    out += escaped;
                } else {
                    out += *c;
                }
        }
    }
    return out;
}

std::string Extensions(const char *list) {
    if (list == nullptr) return Cell(nullptr);
    std::string out;
    for (const char *e = list; *e != '\0'; e += std::char_traits<char>::length(e) + 1)
        out += (out.empty() ? "" : ", ") + Cell(e);
    return out;
}

const char *StageName(orv::FormatStage stage) {
    switch (stage) {
        case orv::FormatStage::Zip: return "zip";
        case orv::FormatStage::Binary: return "binary";
        default: return "text";
    }
}

// Every row of the formats, group after group, in the order they are tried.
std::vector<const orv::FormatRow *> FormatRows() {
    std::vector<const orv::FormatRow *> rows;
    const orv::FormatTable table = orv::Formats();
    for (int g = 0; g < table.count; ++g)
        for (int i = 0; i < table.groups[g]->count; ++i) rows.push_back(&table.groups[g]->rows[i]);
    return rows;
}

std::string FormatTable() {
    std::string out =
        "| id | name | media type | extensions | stage | how it is recognised |\n|---|---|---|---|---|---|\n";
    for (const orv::FormatRow *each : FormatRows()) {
        const orv::FormatRow &row = *each;
        out += "| `" + std::string(row.id) + "` | " + Cell(row.name) + " | " + Cell(row.mime) + " | " +
               Extensions(row.exts) + " | " + StageName(row.stage) + " | " + Cell(row.rule) + " |\n";
    }
    return out;
}

std::string CodeTable() {
    std::string out = "| Codes | Format |\n|---|---|\n";
    for (const CodeRow &row : CodeRows()) {
        // A row of one subtype with a name of its own goes by that name.
        const char *name = row.family->name;
        for (const orv::Subtype &sub : row.family->subtypes)
            if (row.codes.size() == 1 && sub.name != nullptr && sub.value == (row.codes[0] & 0xFF))
                name = sub.name;
        out += "| " + CodeList(row.codes, "\xE2\x80\x93") + " | " + Cell(name) + " |\n";
    }
    return out;
}

// The codes of the list without a media type, but for the two the manual
// names in the sentence after the list (0x1A00 and 0x1200).
std::string CodesWithoutMime() {
    std::vector<uint16_t> codes;
    for (const orv::ListRecord &r : orv::kBuiltInList) {
        const orv::Family *f = FamilyOf(r.code);
        if (f->mime != nullptr || r.code == 0x1A00 || r.code == 0x1200) continue;
        if (codes.empty() || codes.back() != r.code) codes.push_back(r.code);
    }
    return CodeList(codes, " to ");
}

// Words wrapped at `width` columns, each line after `lead`; the first line
// starts `used` columns in.
std::string Wrap(const std::vector<std::string> &words, const std::string &lead, size_t width, size_t used = 0) {
    std::string out, line;
    for (const std::string &w : words) {
        if (!line.empty() && used + lead.size() + line.size() + 1 + w.size() > width) {
            used = 0;
            out += lead + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
    }
    if (!line.empty()) out += lead + line + "\n";
    return out;
}

std::string FormatIds() {
    std::vector<std::string> families, rows;
    for (const orv::Family &f : orv::kFamilies)
        if (std::string(f.id) != "naplps") families.emplace_back(f.id);
    for (const orv::FormatRow *row : FormatRows()) rows.emplace_back(row->id);
    return " * The format identifiers. Every description of an opened source has one\n"
           " * of these, and each keeps its meaning once published:\n"
           " *   of the source as a whole: text, data, empty, naplps (a NAPLPS\n"
           " *   picture by its grammar);\n"
           " *   of the built-in families (origin ORV_ORIGIN_FAMILY):\n" +
           Wrap(families, " *     ", 79) +
           " *   of the formats beyond the built-in list (ORV_ORIGIN_TABLE), and of the\n"
           " *   kinds of text (with a charset):\n" +
           Wrap(rows, " *     ", 79);
}

struct Doc {
    std::string path;
    std::string text;
    bool missing = false;
};

// A generated block: the text between `begin` (kept) and `end` (kept).
bool Between(Doc &doc, const std::string &begin, const std::string &end, const std::string &body) {
    const size_t b = doc.text.find(begin);
    const size_t e = b == std::string::npos ? b : doc.text.find(end, b + begin.size());
    if (e == std::string::npos) {
        std::fprintf(stderr, "orvtype_gen_docs: %s: no \"%s\" ... \"%s\"\n", doc.path.c_str(), begin.c_str(),
                     end.c_str());
        doc.missing = true;
        return false;
    }
    doc.text.replace(b + begin.size(), e - b - begin.size(), body);
    return true;
}

// A stated count: in the first match of `pattern` (a space in it matches
// any run of white space, as text wraps), each group's text replaced by the
// value of the same rank.
void Figure(Doc &doc, std::string pattern, const std::vector<std::string> &values) {
    for (size_t at = pattern.find(' '); at != std::string::npos; at = pattern.find(' ', at + 3))
        pattern.replace(at, 1, "\\s+");
    std::smatch m;
    if (!std::regex_search(doc.text, m, std::regex(pattern)) || m.size() != values.size() + 1) {
        std::fprintf(stderr, "orvtype_gen_docs: %s: no figure matching %s\n", doc.path.c_str(), pattern.c_str());
        doc.missing = true;
        return;
    }
    // A value the text already states, wrapped where the text wraps, stays.
    auto words = [](const std::string &text) {
        std::istringstream in(text);
        std::vector<std::string> all;
        for (std::string w; in >> w;) all.push_back(w);
        return all;
    };
    for (size_t g = values.size(); g >= 1; --g)
        if (words(m.str(g)) != words(values[g - 1]))
            doc.text.replace(static_cast<size_t>(m.position(g)), static_cast<size_t>(m.length(g)), values[g - 1]);
}

const char *const kMadeBy = " made by scripts/regen-docs.sh from the library's tables -->\n";

}  // namespace

int main(int argc, char **argv) {
    std::string root, corpus, mode;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--root" || a == "--corpus") && i + 1 < argc)
            (a == "--root" ? root : corpus) = argv[++i];
        else if (a == "--write" || a == "--check")
            mode = a;
        else
            mode = "?";
    }
    if (root.empty() || (mode != "--write" && mode != "--check")) {
        std::fprintf(stderr, "usage: orvtype_gen_docs --root DIR [--corpus DIR] (--write | --check)\n");
        return 2;
    }
    std::vector<Doc> docs;
    auto open = [&](const std::string &relative) -> Doc & {
        std::ifstream in(root + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        docs.push_back({relative, text.str(), !in});
        if (!in) std::fprintf(stderr, "orvtype_gen_docs: cannot read %s\n", relative.c_str());
        return docs.back();
    };
    docs.reserve(8);
    const std::string records = std::to_string(orv::kBuiltInCount);
    const std::string distinct = std::to_string(DistinctCodes());
    const std::string formats = std::to_string(FormatRows().size());

    Doc &header = open("include/orvtype/orvtype.h");
    {
        const size_t b = header.text.find(" * The format identifiers.");
        const size_t e = header.text.find(" */\nORV_API uint16_t ORVDescribe", b);
        if (b == std::string::npos || e == std::string::npos) {
            std::fprintf(stderr, "orvtype_gen_docs: %s: no list of format identifiers\n", header.path.c_str());
            header.missing = true;
        } else {
            header.text.replace(b, e - b, FormatIds());
        }
    }
    Figure(header, R"(built-in list of (\d+) type)", {records});

    Doc &capi = open("docs/c-api.md");
    Between(capi, std::string("<!-- table of built-in codes:") + kMadeBy,
            "<!-- end of the table of built-in codes -->", CodeTable());
    Figure(capi, R"(The built-in list's (\d+) distinct type codes \((\d+) records: ([^)]*) stand twice\))",
           {distinct, records, Twice()});

    Doc &descriptions = open("docs/descriptions.md");
    Between(descriptions, std::string("<!-- format table:") + kMadeBy, "<!-- end of the format table -->",
            FormatTable());
    Figure(descriptions, R"(The (\d+) formats beyond the built-in list)", {formats});

    Doc &readme = open("README.md");
    Figure(readme, R"(built-in list of (\d+) records \((\d+) distinct type codes\))", {records, distinct});
    Figure(readme, R"(one of (\d+) formats beyond the list)", {formats});

    Doc &manual = open("cli/orvtype.1");
    {
        // The list runs on in the paragraph: the same words, wrapped as the
        // page has them (roff joins the lines).
        std::vector<std::string> words;
        std::istringstream in(CodesWithoutMime());
        for (std::string w; in >> w;) words.push_back(w);
        std::string body = Wrap(words, "", 72, std::char_traits<char>::length("for their formats ("));
        body.pop_back();
        Between(manual, "for their formats (", ");", body);
    }

    if (!corpus.empty()) {
        std::ifstream manifest(corpus + "/manifest.tsv");
        int files = -1;
        for (std::string line; std::getline(manifest, line);)
            if (line.find_first_not_of(" \t\r") != std::string::npos) ++files;
        if (files >= 0)
            Figure(open("docs/checks.md"), R"(The corpus holds (\d+) files)", {std::to_string(files)});
    }

    int status = 0;
    for (const Doc &doc : docs) {
        if (doc.missing) status = 1;
        std::ifstream in(root + "/" + doc.path, std::ios::binary);
        std::stringstream now;
        now << in.rdbuf();
        if (now.str() == doc.text) continue;
        if (mode == "--write") {
            std::ofstream(root + "/" + doc.path, std::ios::binary) << doc.text;
            std::printf("wrote %s\n", doc.path.c_str());
        } else {
            std::fprintf(stderr, "%s: not what the library's tables make; run scripts/regen-docs.sh\n",
                         doc.path.c_str());
            status = 1;
        }
    }
    return status;
}
