/*
 * Turns the raw command line into a ready-to-run command. decodeArguments first refuses any
 * argument whose bytes would not come back as the same file name. ParseCommandLine then matches
 * the first argument after the program name exactly against the Subcommands table, and anything
 * else goes to parseMain. Each subcommand parser builds a CommandParser with its usage and
 * description, declares its options, parses, answers --help before checking required options, and
 * packs the checked values into a request. It returns a lambda that runs the command later, so
 * parsing itself reads no file. Every refusal is a Failure of wrong input carrying the usage of
 * the command concerned.
 */
#include "cli/CommandLine.h"

#include "cli/BuildCommand.h"
#include "cli/Console.h"
#include "cli/ExtractCommand.h"
#include "cli/ListCommand.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

namespace {

// Put in front of the arguments in CommandParser::parse, because QCommandLineParser::parse treats
// the first element as the program name; it also starts the --version text.
const QString ProgramName = QStringLiteral("zmrpack");

// Added by every CommandParser's constructor, so each command answers -h and --help and
// helpRequested can test this one object.
const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Display this help."));

// zmrpack --help: the list of commands goes between these two parts.
const char *const MainDescriptionStart =
    "Builds and checks picture packages (.zmr) of Korvel\u00AE ZMR Creator.\n"
    "\n"
    "Commands:\n";
const char *const MainDescriptionEnd =
    "Run \"zmrpack COMMAND --help\" for the options and arguments of a command.\n"
    "\n"
    "Exit status, the same for a fault whichever way it came (an option, a manifest, an\n"
    "argument); the reason on standard error:\n"
    "  0  done\n"
    "  1  a file or the system failed: a patch, manifest, list of names or package\n"
    "     missing, unreadable, no regular file, too short or breaking the package layout;\n"
    "     OUT.zmr one of the inputs; a package a manifest cannot describe; a file that\n"
    "     extract would overwrite without --force; a file, folder or standard output that\n"
    "     cannot be written. A file error names the file and ends with the system's reason, as in\n"
    "     \"OUT.zmr: Stream write error: No space left on device\".\n"
    "  2  the input was wrong: an unknown command or option, a missing or repeated\n"
    "     option (with the usage); an argument, or a name in the list of\n"
    "     --patches-from, that is not UTF-8 (a name in the list also: that holds a NUL\n"
    "     byte or a carriage return, naming its line); an author, version or activity\n"
    "     that is malformed or does not fit, given by --author, --version or --activity\n"
    "     (with the usage) or in a manifest; a manifest that is no JSON, breaks the\n"
    "     schema or that its patches contradict (naming the key at fault).";

// Qt's help text under a usage line of our own: Qt names the program after argv[0] and
// cannot show a command or a required option in it.
QString helpText(const QCommandLineParser &parser, const QString &usage)
{
    // QCommandLineParser::helpText starts with Qt's own "Usage: ..." line; section(u'\n', 1) keeps
    // everything after the first line feed. For example, "Usage: zmrpack [options]\nBuilds..."
    // becomes "Builds...", which then follows our own usage line.
    return QStringLiteral("Usage: %1\n").arg(usage) + parser.helpText().section(u'\n', 1);
}

// A command that prints `text` on standard output: --help, --version.
ZmrpackCommand printing(const QString &text)
{
    // The text is captured by value, so the command still prints it after the parser and the
    // caller's string are gone.
    return [text] { WriteOut(text); };
}

// Wraps one QCommandLineParser with one usage text, so every failure raised while parsing or
// taking values carries that usage. It declares only --help; the main parser adds --version
// itself.
class CommandParser
{
public:
    CommandParser(const QString &usage, const QString &description) : FUsage(usage)
    {
        FParser.setApplicationDescription(description);
        FParser.addOption(HelpOption);
    }

    QCommandLineParser &parser() { return FParser; }
    const QCommandLineParser &parser() const { return FParser; }
    // Returns the whole help text, not only the usage line: the same text --help prints is what a
    // failure carries.
    QString usage() const { return helpText(FParser, FUsage); }

    // Throws, never returns, which lets a caller such as parseMain end on a fail() call without a
    // return statement.
    [[noreturn]] void fail(const QString &message) const
    {
        throw Failure::wrongInput(message).withUsage(usage());
    }

    // Parses `arguments` (the command's own, without program and command names).
    void parse(const QStringList &arguments)
    {
        // parse returns false on an unknown option or an option missing its value; Qt's errorText
        // then becomes the message, shown with the usage.
        if (!FParser.parse(QStringList{ProgramName} + arguments))
            fail(FParser.errorText());
    }

    bool helpRequested() const { return FParser.isSet(HelpOption); }

    // The option's value when it was given once; a repeated option is a wrong command line.
    std::optional<QString> singleValue(const QCommandLineOption &option) const
    {
        // values lists each occurrence in order. Given "-o a.zmr --output b.zmr", it holds two,
        // and the message becomes "option --output given 2 times", since names().constLast() is
        // the long name.
        const QStringList values = FParser.values(option);
        if (values.size() > 1) {
            fail(QStringLiteral("option --%1 given %2 times")
                     .arg(option.names().constLast())
                     .arg(values.size()));
        }
        if (values.isEmpty())
            return std::nullopt;
        // An explicit empty value, as in -o "", comes back as an empty string, not as nullopt;
        // callers tell the two apart where it matters.
        return values.constFirst();
    }

    // Runs a step that takes the options' values: its refusal of a value is shown with the
    // usage.
    template <typename Step>
    void takeValues(Step step) const
    {
        // The context lambda adds this command's usage to a Failure raised inside the step. Parse
        // errors of a value therefore read like option errors.
        WithContext(step, [this](Failure &failure) { failure.withUsage(usage()); });
    }

private:
    QCommandLineParser FParser;
    // The usage line or lines without the "Usage: " prefix, which helpText adds.
    QString FUsage;
};

const char *const BuildDescription =
    "Builds a new package from the picture-patch files, in the order given, and writes it\n"
    "to OUT.zmr. The same patch may be given more than once. Without patches the package\n"
    "holds no pictures: a file of 32 bytes.\n"
    "With --patches-from, more patch names are read from FILE (\"-\": standard input),\n"
    "one a line, and follow those given as arguments: for more patches than one command\n"
    "line takes, as tar -T reads names. Each line is one name, byte for byte, blanks\n"
    "included; a line feed ends it, the last line needs none, and empty lines are skipped.\n"
    "A name that is not UTF-8 or that holds a NUL byte or a carriage return (CR LF line\n"
    "ends) is refused with its line and exit status 2, as a name given as an argument\n"
    "that is not UTF-8 is. Relative names start from the current folder.\n"
    "With --manifest, a JSON manifest (as extract writes and list --json prints) describes\n"
    "the package instead:\n"
    "  {\n"
    "    \"author\": \"Korvel\u00AE ZMR File\",  at most 16 characters of code page 1251\n"
    "    \"version\": \"1.0\",              MAJOR.MINOR, each part 0 to 255\n"
    "    \"activity\": \"0000\",            the package's activity word\n"
    "    \"pictures\": [                  in package order\n"
    "      {\"patch\": \"0001-0005.wlt\",   relative to the manifest's folder, or absolute\n"
    "       \"number\": \"0005\",           the picture's number; default: the patch's\n"
    "       \"activity\": \"807F\"}         its activity word; default: 807F\n"
    "    ]\n"
    "  }\n"
    "Every key but \"patch\" is optional; unset package properties keep the values of a new\n"
    "package. Numbers and activity words are hexadecimal digits in a string, as list prints\n"
    "them, or JSON integers; bits 8 to 14 of an activity word must be 0. \"pitData\",\n"
    "\"offset\" and \"size\", as list --json prints them, are checked against the patches\n"
    "when given. Other keys are refused. --author, --version and --activity override the\n"
    "manifest's values. A malformed manifest is refused with the path of the key at fault,\n"
    "such as pictures[3].activity, and exit status 2.\n"
    "A patch that is no regular file (a FIFO, a device) is refused without being read, and\n"
    "so is an OUT.zmr that is the manifest or a patch under another name.\n"
    "Everything is checked before anything is written: when an option, the manifest, a\n"
    "patch or the writing fails, OUT.zmr keeps its old content, or is not created. Exit\n"
    "status 0 means that the package and its name in the folder are on the disk; should\n"
    "only that last sync of the folder fail, OUT.zmr holds the new package, and the build\n"
    "fails all the same.";

// build's options, made once for its parser, which also shows them in its help.
struct BuildOptions
{
    // Declared without a default; parseBuild refuses a build whose value is missing or empty.
    QCommandLineOption output{
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The package file to write (required). It is replaced only once the "
                       "whole package has been written."),
        QStringLiteral("OUT.zmr")};
    QCommandLineOption author{
        {QStringLiteral("a"), QStringLiteral("author")},
        QStringLiteral("The author text: at most 16 characters that code page 1251 holds "
                       "(Latin and Cyrillic letters, digits, \u00AB\u00AE\u00BB...; not the "
                       "controls U+0080 to U+009F, which it does not assign); an empty text "
                       "leaves the author block all zero. Default: \"Korvel\u00AE ZMR "
                       "File\"."),
        QStringLiteral("TEXT")};
    // The package version. It has only the long name, while the main parser's -v/--version prints
    // zmrpack's own version: the two never meet in one parser.
    QCommandLineOption version{
        QStringLiteral("version"),
        QStringLiteral("The package version, each part decimal, 0 to 255. Default: 1.0."),
        QStringLiteral("MAJOR.MINOR")};
    QCommandLineOption activity{
        QStringLiteral("activity"),
        QStringLiteral("The package's activity word: decimal, or hexadecimal after \"0x\" or "
                       "\"$\"; 16 bits, bit 15 the global switch, bits 0 to 7 the profiles 1 "
                       "to 8, bits 8 to 14 zero. Default: 0."),
        QStringLiteral("N")};
    QCommandLineOption manifest{
        QStringLiteral("manifest"),
        QStringLiteral("Build the package that the JSON manifest FILE describes, instead of "
                       "from patches given as arguments."),
        QStringLiteral("FILE")};
    // Exclusive with --manifest but not with positional patches; the names read from FILE are
    // appended after those arguments when the build runs.
    QCommandLineOption patchesFrom{
        QStringLiteral("patches-from"),
        QStringLiteral("Read more patch names from FILE (\"-\": standard input), one a line, "
                       "after those given as arguments; not with --manifest."),
        QStringLiteral("FILE")};
};

// Where the pictures come from: the patches given as arguments and listed in a file of
// names, or the manifest.
void takePictureSources(const CommandParser &command, const BuildOptions &options,
                        BuildRequest &request)
{
    // value_or(QString()) folds "absent" and "given empty" together, so the isSet checks below are
    // needed to refuse an explicit empty name such as --manifest "".
    request.manifest = command.singleValue(options.manifest).value_or(QString());
    request.patchesFrom = command.singleValue(options.patchesFrom).value_or(QString());
    const QStringList patches = command.parser().positionalArguments();
    if (command.parser().isSet(options.manifest) && request.manifest.isEmpty())
        command.fail(QStringLiteral("--manifest given an empty file name"));
    if (command.parser().isSet(options.patchesFrom) && request.patchesFrom.isEmpty())
        command.fail(QStringLiteral("--patches-from given an empty file name"));
    // A manifest describes the whole picture list, so positional patches alongside it are refused
    // rather than merged.
    if (!request.manifest.isEmpty() && !patches.isEmpty()) {
        command.fail(QStringLiteral("patches given both as arguments and in the manifest "
                                    "%1: give them one way")
                         .arg(request.manifest));
    }
    if (!request.manifest.isEmpty() && !request.patchesFrom.isEmpty()) {
        command.fail(QStringLiteral("patches given both in the list %1 and in the manifest "
                                    "%2: give them one way")
                         .arg(request.patchesFrom, request.manifest));
    }
    // Appended in command-line order, repeats kept, which gives the package order of these
    // pictures.
    for (const QString &patch : patches)
        request.package.pictures.append(patch);
}

// The package properties given as options.
void takePackageProperties(const CommandParser &command, const BuildOptions &options,
                           PackageDescription &package)
{
    // Runs under takeValues, so a malformed value refused by ParsePackageVersion,
    // ParseActivityWord or EncodeAuthor is shown with build's usage. Values are checked in the
    // order version, activity, author, and the first bad one ends the parse.
    command.takeValues([&] {
        if (const auto text = command.singleValue(options.version))
            package.version = ParsePackageVersion(*text);
        if (const auto text = command.singleValue(options.activity))
            package.activity = ParseActivityWord(*text);
        if (const auto text = command.singleValue(options.author))
            package.author = EncodeAuthor(*text);
    });
}

ZmrpackCommand parseBuild(const QStringList &arguments)
{
    // The continuation lines start with seven spaces, the length of "Usage: ", so all three forms
    // line up under the first.
    CommandParser command(QStringLiteral("zmrpack build -o OUT.zmr [options] [PATCH.wlt...]\n"
                                         "       zmrpack build -o OUT.zmr --patches-from FILE "
                                         "[options] [PATCH.wlt...]\n"
                                         "       zmrpack build -o OUT.zmr --manifest FILE "
                                         "[options]"),
                          QString::fromUtf8(BuildDescription));
    // The same option objects are used to declare the options and, after parsing, to query them
    // through singleValue and isSet.
    const BuildOptions options;
    command.parser().addOptions({options.output, options.manifest, options.patchesFrom,
                                 options.author, options.version, options.activity});
    command.parser().addPositionalArgument(QStringLiteral("patches"),
                                           QStringLiteral(
                                               "The picture-patch files, imported in this order."),
                                           QStringLiteral("[PATCH.wlt...]"));

    command.parse(arguments);
    // --help is answered before -o is required, so "zmrpack build --help" works without an output
    // file.
    if (command.helpRequested())
        return printing(command.usage());

    BuildRequest request;
    request.output = command.singleValue(options.output).value_or(QString());
    if (request.output.isEmpty())
        command.fail(QStringLiteral("no package file to write: give it with -o OUT.zmr"));
    takePictureSources(command, options, request);
    takePackageProperties(command, options, request.package);
    // The request is moved into the command. Nothing is opened until the caller runs it.
    return [request = std::move(request)] { RunBuild(request); };
}

// The one package file a command works on.
QString singlePackage(CommandParser &command, const QString &what)
{
    const QStringList packages = command.parser().positionalArguments();
    // A command that takes one package refuses none or several; "list a.zmr b.zmr" fails with "one
    // package file at a time, 2 given".
    if (packages.isEmpty())
        command.fail(QStringLiteral("no package file to %1").arg(what));
    if (packages.size() > 1)
        command.fail(QStringLiteral("one package file at a time, %1 given").arg(packages.size()));
    return packages.constFirst();
}

const char *const ListDescription =
    "Checks PACKAGE.zmr against the package file layout and lists it. First four lines:\n"
    "  Version:  MAJOR.MINOR, decimal\n"
    "  Activity: the package's activity word, four hexadecimal digits\n"
    "  Author:   the author text (code page 1251, up to the first zero byte; control\n"
    "            characters, 0x98 among them, shown as \\xHH of the stored byte)\n"
    "  Count:    the number of pictures, decimal\n"
    "then an empty line, a line of column titles and one line per picture, in package order:\n"
    "  PicNo     the picture's number in the PIT, four hexadecimal digits\n"
    "  PIT data  the PIT data word with its 16-bit halves exchanged, eight hexadecimal digits\n"
    "  Size      the size of the picture's data in bytes, decimal, right-aligned\n"
    "  Activity  the picture's activity word, four hexadecimal digits\n"
    "Hexadecimal digits are upper case, without prefix. A file that breaks the layout is\n"
    "refused with what is wrong and at which byte, and nothing is printed.\n"
    "With --json, the package is printed as a manifest (see zmrpack build --help) naming\n"
    "each picture's patch as extract would, with per picture also \"pitData\" (halves\n"
    "exchanged, as above), \"offset\" and \"size\" (JSON integers), so that the output\n"
    "builds the package again from the patches extract writes.";

ZmrpackCommand parseList(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("zmrpack list [options] PACKAGE.zmr"),
                          QString::fromUtf8(ListDescription));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Print the package as a JSON manifest instead of the text listing."));
    command.parser().addOption(json);
    command.parser().addPositionalArgument(QStringLiteral("package"),
                                           QStringLiteral("The package file to list."),
                                           QStringLiteral("PACKAGE.zmr"));
    command.parse(arguments);
    if (command.helpRequested())
        return printing(command.usage());
    // --json is a flag: only its presence counts.
    const ListRequest request{singlePackage(command, QStringLiteral("list")),
                              command.parser().isSet(json)};
    return [request] { RunList(request); };
}

const char *const ExtractDescription =
    "Checks PACKAGE.zmr as list does and writes each picture into DIR as a patch file\n"
    "named after its place and number, such as 0001-080F.wlt: a 32-byte header holding\n"
    "the picture number at bytes 16-17 and the PIT data at bytes 20-23, zeros elsewhere,\n"
    "then the picture's data unchanged. Last, DIR/manifest.json names the patches with\n"
    "each picture's number and activity (see zmrpack build --help), so that\n"
    "  zmrpack build --manifest DIR/manifest.json -o OUT.zmr\n"
    "gives back PACKAGE.zmr byte for byte. The place has four decimal digits, or as many\n"
    "as the picture count has. DIR is created if missing.\n"
    "Nothing is written for a package that breaks the layout or that a manifest cannot\n"
    "describe exactly (a reserved word or activity bits 8 to 14 that are not 0, an author\n"
    "block that is no text of code page 1251), nor when a file to be written exists\n"
    "already, unless --force is given. Each file takes its name only while the name is\n"
    "free: a name taken in DIR meanwhile fails the extract. A failed extract removes the\n"
    "files it created and leaves no manifest.";

ZmrpackCommand parseExtract(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("zmrpack extract -d DIR [options] PACKAGE.zmr"),
                          QString::fromUtf8(ExtractDescription));
    const QCommandLineOption folder(
        {QStringLiteral("d"), QStringLiteral("directory")},
        QStringLiteral("The folder to write the patches and manifest.json into (required)."),
        QStringLiteral("DIR"));
    const QCommandLineOption force(
        {QStringLiteral("f"), QStringLiteral("force")},
        QStringLiteral("Replace files of the same names in DIR, each at once as a whole and as "
                       "a name: a link there is replaced, never written through; a "
                       "manifest.json there is removed before the first patch takes its name."));
    command.parser().addOptions({folder, force});
    command.parser().addPositionalArgument(QStringLiteral("package"),
                                           QStringLiteral("The package file to extract."),
                                           QStringLiteral("PACKAGE.zmr"));
    command.parse(arguments);
    if (command.helpRequested())
        return printing(command.usage());

    ExtractRequest request;
    request.folder = command.singleValue(folder).value_or(QString());
    // -d is required in the same way as build's -o: an absent value and an empty one are both
    // refused.
    if (request.folder.isEmpty())
        command.fail(QStringLiteral("no folder to write into: give it with -d DIR"));
    request.package = singlePackage(command, QStringLiteral("extract"));
    // force is passed through unchecked; what it permits is left to RunExtract.
    request.force = command.parser().isSet(force);
    return [request] { RunExtract(request); };
}

// zmrpack's subcommands: each one's name, its line in zmrpack --help and the parser of its
// arguments, which has its own help. A new subcommand is one row here.
struct Subcommand
{
    const char *name;
    const char *summary;
    // The parser receives the arguments after the subcommand name and returns the command to run,
    // or throws a Failure.
    ZmrpackCommand (*parse)(const QStringList &arguments);
};

// Row order is the order of the command list in zmrpack --help. A name matches only when it equals
// the first argument exactly.
const Subcommand Subcommands[] = {
    {"build", "Build a package from picture-patch files (.wlt) or from a manifest.", parseBuild},
    {"list", "Check a package file and list its header and pictures, as text or JSON.", parseList},
    {"extract", "Write a package's pictures as patch files, with a manifest naming them.",
     parseExtract},
};

QString mainDescription()
{
    // Names are padded to nine columns: "extract" (7) gets two spaces before its summary.
    // leftJustified never cuts a longer name, so a name of nine or more characters would touch its
    // summary.
    constexpr int NameWidth = 9;
    QString text = QString::fromUtf8(MainDescriptionStart);
    for (const Subcommand &subcommand : Subcommands) {
        // The summary goes through QLatin1String, so summaries must stay plain Latin-1 text,
        // unlike the descriptions decoded as UTF-8.
        text += QStringLiteral("  ") + QString::fromLatin1(subcommand.name).leftJustified(NameWidth)
                + QLatin1String(subcommand.summary) + QLatin1Char('\n');
    }
    return text + QString::fromUtf8(MainDescriptionEnd);
}

// A command line that does not start with a known command: --help, --version, or a mistake.
ZmrpackCommand parseMain(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("zmrpack COMMAND [options] [arguments]"),
                          mainDescription());
    const auto failUnknownCommand = [&](const QString &name) {
        command.fail(QStringLiteral("unknown command \"%1\"").arg(name));
    };
    // Known command names have already been matched in ParseCommandLine, so a first argument that
    // is not an option must be a mistyped command. "zmrpack biuld" fails with unknown command
    // "biuld" before any option is parsed.
    if (!arguments.isEmpty() && !arguments.constFirst().startsWith(u'-'))
        failUnknownCommand(arguments.constFirst());

    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Display the version of zmrpack."));
    command.parser().addOption(versionOption);
    command.parse(arguments);
    if (command.helpRequested())
        return printing(command.usage());
    if (command.parser().isSet(versionOption))
        return printing(ProgramName + QStringLiteral(" " ZMRPACK_VERSION "\n"));
    const QStringList rest = command.parser().positionalArguments();
    // A positional argument can still reach here after options or after "--": "zmrpack -- build"
    // ends the options, so "build" is a positional and is reported as an unknown command.
    if (!rest.isEmpty())
        failUnknownCommand(rest.constFirst());
    // Reached with no arguments at all, for example, or with options but no command; the message
    // carries the main usage.
    command.fail(QStringLiteral("no command given"));
}

// The arguments as text; one that would not come back to the same bytes as a file name is
// refused, since a file of another name would be used in its place.
QStringList decodeArguments(const QList<QByteArray> &arguments)
{
    QStringList decoded;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // QFile::decodeName decodes with the system's file name encoding. The test is that
        // encodeName gives back exactly the same bytes; otherwise a different file could be opened
        // under the decoded name.
        const QString text = QFile::decodeName(arguments[i]);
        if (QFile::encodeName(text) != arguments[i]) {
            // The index counts the program name as 0, so the first argument after it is reported
            // as "argument 1"; EscapeBytes shows the raw bytes.
            throw Failure::wrongInput(QStringLiteral("argument %1, \"%2\": the name cannot be "
                                                     "represented: it is not valid UTF-8")
                                          .arg(QString::number(i), EscapeBytes(arguments[i])));
        }
        decoded.append(text);
    }
    return decoded;
}

} // namespace

ZmrpackCommand ParseCommandLine(const QList<QByteArray> &arguments)
{
    // The program name is decoded and checked with the rest, then dropped.
    const QStringList afterProgram = decodeArguments(arguments).mid(1);
    // value(0) yields an empty string when nothing follows the program name. That matches no
    // subcommand, so parseMain answers "no command given".
    const QString first = afterProgram.value(0);
    // Only the very first argument can select a subcommand: "zmrpack --help build" goes to
    // parseMain, which prints the main help.
    for (const Subcommand &subcommand : Subcommands) {
        if (first == QLatin1String(subcommand.name))
            return subcommand.parse(afterProgram.mid(1));
    }
    return parseMain(afterProgram);
}
