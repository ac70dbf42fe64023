// SPDX-License-Identifier: MIT
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>

#include <CLI/CLI.hpp>

#include "orvtype/orvtype.h"
#include "reader.h"
#include "system.h"

namespace cli {

namespace {

// The detour through ORV_STR lets the preprocessor expand the argument before # turns it into
// text. With a single macro the version string would hold the words ORVTYPE_VERSION_MAJOR, not the
// number.
#define ORV_STR2(x) #x
#define ORV_STR(x) ORV_STR2(x)
// Adjacent literals are joined at compile time: versions 1, 2 and 3 would give "orvtype 1.2.3".
constexpr const char *kVersion = "orvtype " ORV_STR(ORVTYPE_VERSION_MAJOR) "." ORV_STR(
    ORVTYPE_VERSION_MINOR) "." ORV_STR(ORVTYPE_VERSION_PATCH);

// The help reads like a manual's synopsis: the forms of the command, what it
// does, the options by group, then the exit status and examples.
class SynopsisFormatter : public CLI::Formatter {
public:
    std::string make_help(const CLI::App *app, std::string name, CLI::AppFormatMode mode) const override {
        return make_usage(app, name) + "\n" + app->get_description() + "\n\n" + make_groups(app, mode) + "\n" +
               make_footer(app);
    }
    // The text is fixed and ignores both arguments, so a new form of the command has to be added
    // here by hand; registering an option does not change it.
    std::string make_usage(const CLI::App *, std::string) const override {
        return "Usage: orvtype [OPTIONS] PATH...\n"
               "       orvtype [OPTIONS] --files-from FILE [-0] [PATH...]\n"
               "       orvtype [OPTIONS] --list CODE[,CODE...] PATH...\n"
               "       orvtype --families [--json]\n";
    }
    std::string make_group(std::string group, bool positional,
                           std::vector<const CLI::Option *> opts) const override {
        std::string out = group + ":\n";
        for (const CLI::Option *opt : opts) out += make_option(opt, positional);
        return out;
    }
    // Only the value's name: which options exclude which is told in words.
    std::string make_option_opts(const CLI::Option *opt) const override {
        // A flag has type size 0 and shows nothing after its name, while an option with a value
        // shows its type name, as in "--depth N".
        return opt->get_type_size() != 0 && !opt->get_type_name().empty() ? " " + opt->get_type_name()
                                                                          : std::string();
    }
};

// ParseOptions appends kPlatformNote to this text. The exit status 2 described here is the one
// Usage and Printed return, so the two must change together.
constexpr const char *kFooter =
    "CODE is a type code, 0x and hexadecimal digits such as 0x6800. --mime, --code\n"
    "and --json exclude one another.\n"
    "\n"
    "NAME is the library's description of what it read (each file is opened once),\n"
    "with \", CHARSET\" for text. 0x1200, the last built-in record, takes nearly any\n"
    "data that no other record claims: the code stays 0x1200 and NAME says what it\n"
    "is, a format beyond the list (\"gzip compressed data\"), text with its charset\n"
    "(\"text, utf-8\"), a NAPLPS picture or data; an empty file is \"empty\" (0xFFFF).\n"
    "\n"
    "Exit status: 0 when every path was identified, 1 when some were not\n"
    "recognised (0xFFFF), 2 when some could not be read or the arguments were wrong.\n"
    "\n"
    "Examples:\n"
    "  orvtype picture.png scan.tif\n"
    "  orvtype -r -j 8 --json archive/ > types.jsonl\n"
    "  find . -name '*.dat' -print0 | orvtype --files-from - -0 --mime\n"
    "  orvtype --list 0x6B00,0x6100 --explain scan.bmp";

// Codes are written as everywhere else, 0x6100: a bare "61" would be taken
// for 0x0061 by some and for 0x6100 by others, so it is refused.
bool ParseCode(const std::string &token, uint16_t &code) {
    // The length test comes first, so token[0] and token[1] exist when they are read, and a bare
    // "0x" without digits is refused.
    if (token.size() < 3 || token[0] != '0' || (token[1] != 'x' && token[1] != 'X')) return false;
    unsigned value = 0;
    for (size_t i = 2; i < token.size(); ++i) {
        // The ctype functions take an unsigned char value or EOF; a negative char would be
        // undefined behaviour.
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (!std::isxdigit(c)) return false;
        // Each digit shifts the value left by four bits: "0x6B" goes from 6 to 6 * 16 + 11 = 0x6B,
        // with 'B' lowered to 'b' and counted as 1 + 10.
        value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
        // Testing after each digit keeps the value at or below 0xFFFFF, so a long token cannot
        // wrap around to a valid code. The number of digits is not limited: 0x0006100 is still
        // 0x6100.
        if (value > 0xFFFF) return false;
    }
    code = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

// One pass over the text: characters gather in token, and a separator, a "#" or the end of the
// text hands it to flush. Codes are appended in order, duplicates included, and those read before
// a malformed one stay in the vector when the result is false.
bool ParseCodes(const std::string &text, std::vector<uint16_t> &codes, std::string &error) {
    std::string token;
    auto flush = [&]() {
        // An empty token is no error, so "0x6100, 0x6B00," yields two codes: the space after the
        // comma and the trailing comma add nothing. ReadList relies on this when it ends each
        // piece with a comma.
        if (token.empty()) return true;
        uint16_t code;
        if (!ParseCode(token, code)) {
            // A wrong file given as a list may hold one enormous token; the message quotes its
            // first 40 bytes at most.
            const std::string shown = token.size() > 40 ? token.substr(0, 40) + "..." : token;
            error = "not a type code: \"" + shown +
                    "\" (expected 0x and a hexadecimal value up to 0xFFFF, such as 0x6100)";
            return false;
        }
        codes.push_back(code);
        token.clear();
        return true;
    };
    bool comment = false;
    for (char c : text) {
        if (comment) {
            if (c == '\n') comment = false;
            continue;
        }
        // "#" also ends the code written right before it, so "0x6100#note" gives 0x6100. The token
        // is therefore empty while a comment is skipped.
        if (c == '#') {
            if (!flush()) return false;
            comment = true;
        } else if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!flush()) return false;
        } else {
            token += c;
        }
    }
    // The last code may have no separator after it and would be lost without this call.
    return flush();
}

namespace {

// What the command line said beyond Options, before it is checked.
struct Given {
    bool mime = false, code = false, json = false;
    std::vector<std::string> listCodes;
    std::string listFile;
    // Taken from the option counts after parsing, because the values alone cannot tell an option
    // left out from one given an empty string or 0.
    bool listGiven = false, listFileGiven = false, jobsGiven = false;
};

// Returns the exit status itself, so that a caller can report and leave in one statement.
int Usage(const std::string &message) {
    std::fprintf(stderr, "orvtype: %s\nRun with --help for more information.\n", message.c_str());
    return 2;
}

// After --help or --version: 2, with a message, when the text could not be
// written.
int Printed(int status) {
    // CLI11 prints through std::cout, so its buffer is emptied first, then that of stdout. Without
    // the flush a full disk would show up after the status had been chosen.
    if (std::cout.flush() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
    std::fprintf(stderr, "orvtype: standard output: %s\n", std::strerror(errno));
    return 2;
}

// The codes of --list or --list-file; false with a message.
bool ReadList(const Given &given, std::vector<uint16_t> &codes, std::string &error) {
    std::string text;
    if (given.listFileGiven) {
        if (!ReadWhole(given.listFile, text, error)) return false;
    } else {
        // Repeated --list options become one text in the order given: "0x6B00,0x6100" and then
        // "0x1200" read as "0x6B00,0x6100,0x1200,".
        for (const std::string &c : given.listCodes) text += c + ",";
    }
    if (!ParseCodes(text, codes, error)) return false;
    // From here a non-empty error is what marks failure, so the string must be empty when the
    // function is called.
    if (codes.empty()) error = "the type list is empty";
    // An index is 16 bits and 0xFFFF means no match.
    if (codes.size() > 0xFFFF) error = "the type list holds more than 65535 codes";
    return error.empty();
}

// Checks what was given together; -1, or 2 after a usage message.
int CheckOptions(const Given &given, Options &options) {
    // An explicit 0 is refused here, so that a 0 further down can only mean that --jobs was left
    // out.
    if (given.jobsGiven && (options.jobs < 1 || options.jobs > 4096)) return Usage("--jobs: from 1 to 4096");

    // The three flags exclude one another in ParseOptions, so the order of these tests does not
    // rank them; without any of them the form is Name.
    options.form = given.json ? Form::Json : given.mime ? Form::Mime : given.code ? Form::Code : Form::Name;
    // The family tables need no input, so this case leaves before the checks on paths, standard
    // input and the list.
    if (options.families) return options.paths.empty() ? -1 : Usage("--families takes no paths");
    if (options.paths.empty() && !options.filesFrom) return Usage("no path given");

    int stdinUses = 0;
    // A comparison adds 0 or 1. Both "- -" and "--files-from - -" reach 2 and are refused, since
    // the second reader would find the stream already consumed.
    for (const std::string &path : options.paths) stdinUses += path == "-";
    if (options.filesFrom && *options.filesFrom == "-") ++stdinUses;
    if (stdinUses > 1) return Usage("standard input can be read only once");

    if (given.listGiven || given.listFileGiven) {
        // The codes are read into a local vector and moved over on success, so options.list is
        // either unset or holds at least one code.
        std::vector<uint16_t> codes;
        std::string error;
        if (!ReadList(given, codes, error)) return Usage(error);
        options.list = std::move(codes);
    }

    if (options.jobs == 0) {
        // hardware_concurrency may return 0 when the number of cores is unknown; one job is then
        // used.
        options.jobs = std::thread::hardware_concurrency();
        if (options.jobs == 0) options.jobs = 1;
    }
    return -1;
}

}  // namespace

// Registers the options, parses, then checks what CLI11 cannot express. Plain values are written
// straight into options during the parse, so after an error it may be partly filled; values that
// need a joint check go through Given. The caller should pass a fresh Options, because a field
// whose option is absent keeps its value.
int ParseOptions(int argc, char **argv, Options &options) {
    CLI::App app{
        "Tells which graphics or document format each PATH holds, by its content\n"
        "alone, and prints one line per file: PATH: NAME (0xCODE). A PATH of \"-\" is\n"
        "standard input.",
        "orvtype"};
    // Must come before column_width below, which acts on the formatter installed at that moment.
    app.formatter(std::make_shared<SynopsisFormatter>());
    // Options are -x and --name everywhere: on Windows a path such as
    // /data/scan.tif is a path, not an option.
    app.allow_windows_style_options(false);
    app.get_formatter()->column_width(32);
    app.footer(std::string(kFooter) + kPlatformNote);
    // The empty group keeps PATH out of the option list in the help, where the usage lines already
    // show it. It still collects the bare arguments.
    app.add_option("PATH", options.paths, "Files to identify")->group("");

    const std::string out = "Output";
    app.add_flag("-b,--brief", options.brief, "Leave the path out of each line")->group(out);
    // CLI11 holds references to the bound fields and writes to them in app.parse, so this object
    // has to live until then.
    Given given;
    auto *mimeOpt = app.add_flag("--mime", given.mime,
                                 "Print the media type instead of the name, with\n"
                                 "\"; charset=\" for text (application/octet-stream\n"
                                 "when there is none)")
                        ->group(out);
    auto *codeOpt = app.add_flag("--code", given.code, "Print only the type code")->group(out);
    auto *jsonOpt = app.add_flag("--json", given.json,
                                 "Print JSON Lines: one object per path with path,\n"
                                 "code, code_hex, name, mime, format, origin,\n"
                                 "extension, charset, reason, opened, label,\n"
                                 "media_type, extensions, strength, family_code,\n"
                                 "family_name, errno (and class for 0x1200, index\n"
                                 "with --list; container and member with -z); a\n"
                                 "failure: path, error, errno, opened, origin")
                        ->group(out);
    app.add_flag("--raw-names", options.rawNames,
                 "Print control bytes in names as they are, not as\n"
                 "\\ooo (JSON is exact either way)")
        ->group(out);
    // Two statements cover the three pairs: mime with code, mime with json, code with json. CLI11
    // records an exclusion on both sides, so the order on the command line does not matter.
    mimeOpt->excludes(codeOpt)->excludes(jsonOpt);
    codeOpt->excludes(jsonOpt);
    app.add_flag("--explain", options.explain,
                 "Show every record tried: index, code and name, the\n"
                 "detector's result, accepted or not, where the walk\n"
                 "stopped, and the description's origin and reason")
        ->group(out);
    auto *familiesOpt = app.add_flag("--families", options.families,
                                     "Print the families and the built-in type codes with\n"
                                     "their names and media types, and exit")
                            ->group(out);

    const std::string in = "Input";
    app.add_flag("-z,--look-inside", options.lookInside,
                 "Also print a line per member of an archive or of\n"
                 "compressed data, named ARCHIVE//MEMBER")
        ->group(in);
    auto *depthOpt = app.add_option("--depth", options.depth,
                                    "With -z, look into archives nested at most N\n"
                                    "deep (default 4)")
                         ->type_name("N")
                         ->group(in);
    app.add_flag("--stats", options.stats,
                 "At the end, print on standard error the count of\n"
                 "inputs, of members read with -z, and of members\n"
                 "spooled to a temporary file (past the 4 MiB held\n"
                 "in memory)")
        ->group(in);
    // The pointer is kept so that -L and -x can require this flag; either of them without -r is a
    // usage error.
    auto *recursiveOpt = app.add_flag("-r,--recursive", options.recursive,
                                      "Walk folders, no folder twice; a link to a folder\n"
                                      "met in a walk gets the line \"symbolic link to\n"
                                      "TARGET\", a link to a file is read through")
                             ->group(in);
    auto *followOpt = app.add_flag("-L,--follow", options.follow, "With -r, enter links to folders too")
                          ->needs(recursiveOpt)
                          ->group(in);
    // Contradicts -L, which asks to enter links. It does not need -r, because it also covers links
    // named on the command line.
    app.add_flag("-P,--no-dereference", options.noDereference,
                 "Read no link: every symbolic link, named or met,\n"
                 "gets the line \"symbolic link to TARGET\"")
        ->excludes(followOpt)
        ->group(in);
    app.add_flag("-x,--one-file-system", options.oneFileSystem,
                 "With -r, stay on the file system of each folder\n"
                 "named")
        ->needs(recursiveOpt)
        ->group(in);
    // Bound to an optional, so that an absent option differs from an empty name; CheckOptions uses
    // this to allow a run without any PATH.
    auto *filesFromOpt = app.add_option("--files-from", options.filesFrom,
                                        "Read the paths to identify from FILE, one a line;\n"
                                        "\"-\" reads them from standard input")
                             ->type_name("FILE")
                             ->group(in);
    app.add_flag("-0,--null", options.nulSeparated, "The names of --files-from end with NUL, not newline")
        ->needs(filesFromOpt)
        ->group(in);

    const std::string id = "Identification";
    // A vector option would by default swallow the arguments after it. One argument per --list
    // leaves scan.bmp in "--list 0x6B00 scan.bmp" to PATH, and TakeAll gathers the values when
    // --list is repeated. Commas are left in place for ParseCodes to split.
    auto *listOpt = app.add_option("--list", given.listCodes,
                                   "Identify against these type codes, in order, and\n"
                                   "print the index of the record that matched")
                        ->type_name("CODE[,CODE...]")
                        ->expected(1)
                        ->allow_extra_args(false)
                        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                        ->group(id);
    auto *listFileOpt = app.add_option("--list-file", given.listFile,
                                       "As --list, with the codes read from FILE\n"
                                       "(separated by commas or white space; # comments)")
                            ->type_name("FILE")
                            ->excludes(listOpt)
                            ->group(id);
    auto *jobsOpt = app.add_option("-j,--jobs", options.jobs, "Identify N files at a time (default: the cores)")
                        ->type_name("N")
                        ->group(id);
    const std::string other = "Other";
    app.set_help_flag("-h,--help", "Print this help and exit")->group(other);
    app.set_version_flag("--version", kVersion, "Print the version and exit")->group(other);
    // --json is absent here on purpose, since RenderFamilies has a JSON form. Paths are turned
    // down in CheckOptions, with a message of their own.
    familiesOpt->excludes(filesFromOpt)
        ->excludes(listOpt)
        ->excludes(listFileOpt)
        ->excludes(mimeOpt)
        ->excludes(codeOpt);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return Printed(app.exit(e));
    } catch (const CLI::CallForVersion &e) {
        return Printed(app.exit(e));
    } catch (const CLI::ParseError &e) {
        return Usage(e.what());
    }
    // The counts are known once the parse has succeeded, hence not earlier.
    given.listGiven = listOpt->count() > 0;
    given.listFileGiven = listFileOpt->count() > 0;
    given.jobsGiven = jobsOpt->count() > 0;
    // Tested even without -z, but only when given; the default of 4 lies within the range.
    if (depthOpt->count() > 0 && (options.depth < 1 || options.depth > 64)) return Usage("--depth: from 1 to 64");
#ifndef ORV_HAVE_LIBARCHIVE
    // The flag is registered in such a build too, so the user learns the reason instead of seeing
    // an unknown option.
    if (options.lookInside) return Usage("-z: this build cannot look inside archives (built without libarchive)");
#endif
    return CheckOptions(given, options);
}

}  // namespace cli
