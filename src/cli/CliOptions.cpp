/*
 * Turns the command line into a TCliOptions, or into an error message, and writes the usage texts.
 * One table, Commands(), rules both: it gives each command its name, usage line, argument limits
 * and accepted options. ParseCliOptions finds the command there, reads the arguments from left to
 * right, checks each value as it comes and checks what options mean together at the end. Values
 * are mostly kept as text after the check, so the code that uses them parses them again.
 */
#include "cli/CliOptions.h"

#include "core/collections/SubscriptionFilter.h"
#include "core/util/ItemRanges.h"
#include "core/download/NameTemplate.h"
#include "core/video/TimeRange.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace {

// One row of the command table. A new option has to be named in options here as well as handled in
// ParseCliOptions, or the parser refuses it as unknown.
struct CommandInfo
{
    TCliOptions::Command command;
    const char *name;
    const char *usage;
    // Limits on the positional arguments after the command name, where any number of --playlist
    // options counts as one more. They also protect the commands that read positional.first()
    // without looking.
    int minPositional;
    int maxPositional; // -1: any number
    QStringList options;
};

// Per-video media choices and how the files come out.
QStringList MediaOptionNames()
{
    return {QStringLiteral("--range"), QStringLiteral("--audio-language"), QStringLiteral("--subtitle-file"),
            QStringLiteral("--name")};
}

// Options that need no value ("--subtitle-file" alone means "also").
bool IsFlag(const QString &name)
{
    return name == QLatin1String("--subtitle-file");
}

// Stores a media option; false with errorMsg for a value it cannot take.
bool SetMediaOption(const QString &name, const QString &value, TCliOptions &options, QString &errorMsg)
{
    // Parsed only to check it; the text itself is stored, and the parser's own message is passed
    // on.
    if (name == QLatin1String("--range")) {
        TTimeRange range;
        if (!TimeRange::Parse(value, range, errorMsg))
            return false;
        options.range = value;
    } else if (name == QLatin1String("--audio-language")) {
        // Two or three letters, then any number of parts set off by a hyphen or underscore. "de"
        // passes, "pt-BR" passes with BR as its one part, and "german" fails because a fourth
        // letter needs a separator before it.
        static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}([-_][A-Za-z0-9]{1,8})*$"));
        if (!code.match(value).hasMatch()) {
            errorMsg = QCoreApplication::translate("TCliOptions", "--audio-language needs a language code such as \"de\" or \"pt-BR\"");
            return false;
        }
        options.audioLanguage = value;
    } else if (name == QLatin1String("--subtitle-file")) {
        if (value != QLatin1String("also") && value != QLatin1String("only")) {
            errorMsg = QCoreApplication::translate("TCliOptions", "--subtitle-file takes \"also\" (the default) or \"only\"");
            return false;
        }
        options.subtitleFile = value;
    } else if (name == QLatin1String("--name")) {
        errorMsg = NameTemplate::Problem(value);
        // A blank template may pass the template check without a message, so it is refused
        // separately and gets a message of its own.
        if (!errorMsg.isEmpty() || value.trimmed().isEmpty()) {
            if (errorMsg.isEmpty())
                errorMsg = QCoreApplication::translate("TCliOptions", "--name needs a template such as \"%(uploader)s - %(title)s\"");
            return false;
        }
        options.name = value;
    }
    return true;
}

// How gently this run treats every site, and how often it tries again by itself.
QStringList PoliteOptionNames()
{
    return {QStringLiteral("--retries"), QStringLiteral("--sleep-requests"), QStringLiteral("--sleep-interval"),
            QStringLiteral("--max-sleep-interval")};
}

// Checks and stores one option of PoliteOptionNames(). Retries are a number of their own, while
// the three sleep options are gathered as text in options.pacing, which RunSync adds to the site
// pacing of the settings.
bool SetPoliteOption(const QString &name, const QString &value, TCliOptions &options, QString &errorMsg)
{
    bool ok = false;
    if (name == QLatin1String("--retries")) {
        options.retries = value.toInt(&ok);
        // The ok flag is needed beside the range, because toInt gives 0 for text it cannot read
        // and 0 is a valid count here.
        if (!ok || options.retries < 0 || options.retries > 3) {
            errorMsg = QCoreApplication::translate("TCliOptions", "--retries needs a whole number from 0 to 3");
            return false;
        }
        return true;
    }
    // Fractions are accepted, unlike for --retries, and the point is the decimal sign in every
    // locale.
    const double seconds = value.toDouble(&ok);
    if (!ok || seconds < 0 || seconds > 3600) {
        errorMsg = name + QCoreApplication::translate("TCliOptions", " needs a number of seconds from 0 to 3600");
        return false;
    }
    // Whatever is not one of the first two names is taken for --max-sleep-interval, so a new name
    // in PoliteOptionNames() needs its own case here.
    const QString key = name == QLatin1String("--sleep-requests") ? QStringLiteral("requests")
                        : name == QLatin1String("--sleep-interval") ? QStringLiteral("interval")
                                                                    : QStringLiteral("max-interval");
    // Each option adds a piece with a space before it: --sleep-requests 2 and --sleep-interval
    // 1.50 together give " requests=2 interval=1.5".
    options.pacing += QLatin1Char(' ') + key + QLatin1Char('=') + QString::number(seconds, 'g', 6);
    return true;
}

// The table is built on the first call and stays unchanged until the program ends, so pointers to
// its rows remain valid. Its order is the order of the commands in the general usage text.
const QList<CommandInfo> &Commands()
{
    static const QList<CommandInfo> commands = {
        {TCliOptions::Info, "info", "morvane info LINK", 1, 1, {}},
        {TCliOptions::Formats, "formats", "morvane formats", 0, 0, {}},
        {TCliOptions::Download, "download",
         "morvane download LINK... [--playlist LINK [--items 2,5-6] [--playlist-folder]] [--format F] [--subtitle CODE[,CODE]] "
         "[--convert TITLE] [--output DIR] [--parallel N] [--again] [--range START-END] [--audio-language CODE] "
         "[--subtitle-file[=only]] [--name TEMPLATE] [--retries N] [--sleep-requests S] [--sleep-interval S "
         "[--max-sleep-interval S]]",
         1, -1,
         QStringList{QStringLiteral("--format"), QStringLiteral("--subtitle"), QStringLiteral("--convert"),
                     QStringLiteral("--output"), QStringLiteral("--parallel"), QStringLiteral("--playlist"),
                     QStringLiteral("--items"), QStringLiteral("--playlist-folder"), QStringLiteral("--again")}
             + MediaOptionNames() + PoliteOptionNames()},
        {TCliOptions::Batch, "batch",
         "morvane batch FILE [--parallel N] [--output DIR] [--format F] [--subtitle CODE] [--convert TITLE] [--again] "
         "[--retries N] [--sleep-requests S] [--sleep-interval S [--max-sleep-interval S]]",
         1, 1,
         QStringList{QStringLiteral("--output"), QStringLiteral("--parallel"), QStringLiteral("--format"),
                     QStringLiteral("--subtitle"), QStringLiteral("--convert"), QStringLiteral("--again")}
             + PoliteOptionNames()},
        {TCliOptions::Export, "export",
         "morvane export FILE.mrq LINK... [--playlist LINK [--items 2,5-6]] [--format F] [--subtitle CODE[,CODE]] "
         "[--convert TITLE] [--range START-END] [--audio-language CODE] [--again]",
         2, -1,
         {QStringLiteral("--format"), QStringLiteral("--subtitle"), QStringLiteral("--convert"),
          QStringLiteral("--playlist"), QStringLiteral("--items"), QStringLiteral("--range"),
          QStringLiteral("--audio-language"), QStringLiteral("--again")}},
        {TCliOptions::List, "list", "morvane list FILE.mrq", 1, 1, {}},
        {TCliOptions::UpdateEngines, "update-engines", "morvane update-engines", 0, 0, {}},
        {TCliOptions::Doctor, "doctor", "morvane doctor", 0, 0, {}},
        {TCliOptions::History, "history",
         "morvane history [SEARCH] [--forget LINK] [--import ARCHIVE] [--export ARCHIVE]", 0, 1,
         {QStringLiteral("--forget"), QStringLiteral("--import"), QStringLiteral("--export")}},
        {TCliOptions::Subscribe, "subscribe",
         "morvane subscribe LINK [--format F] [--subtitle CODE] [--convert TITLE] [--output DIR] [--from-now] "
         "[--no-shorts] [--no-lives] [--min-duration TIME] [--max-duration TIME] [--after YYYY-MM-DD] "
         "[--title-words \"WORD -WORD\"] [--keep-last N] [--keep-days N]",
         1, 1,
         QStringList{QStringLiteral("--format"), QStringLiteral("--subtitle"), QStringLiteral("--convert"),
                     QStringLiteral("--output"), QStringLiteral("--from-now")}
             + TSubscriptionFilter::OptionNames()},
        {TCliOptions::Subscriptions, "subscriptions", "morvane subscriptions", 0, 0, {}},
        {TCliOptions::Unsubscribe, "unsubscribe", "morvane unsubscribe LINK", 1, 1, {}},
        {TCliOptions::Sync, "sync",
         "morvane sync [--parallel N] [--install-timer | --remove-timer] [--retries N] [--sleep-requests S] "
         "[--sleep-interval S [--max-sleep-interval S]]",
         0, 0,
         QStringList{QStringLiteral("--parallel"), QStringLiteral("--install-timer"), QStringLiteral("--remove-timer")}
             + PoliteOptionNames()},
    };
    return commands;
}

// Finds the row of a command. Help and Version have no row and give a null pointer, which CliUsage
// takes as the sign to print everything.
const CommandInfo *FindCommand(TCliOptions::Command command)
{
    for (const CommandInfo &c : Commands())
        if (c.command == command)
            return &c;
    return nullptr;
}

} // namespace

// Gives the usage line of one command, or the list of all commands when the command has no row in
// the table.
QString CliUsage(TCliOptions::Command command)
{
    if (const CommandInfo *c = FindCommand(command))
        return QCoreApplication::translate("TCliOptions", "usage: ") + QString::fromLatin1(c->usage);
    QString text = QCoreApplication::translate("TCliOptions", "usage: morvane COMMAND [ARGS]\n\ncommands:\n");
    for (const CommandInfo &c : Commands())
        text += QStringLiteral("  ") + QString::fromLatin1(c.usage) + QLatin1Char('\n');
    text += QCoreApplication::translate("TCliOptions", "\nmorvane --version prints the program version; COMMAND --help explains one command.");
    text += QCoreApplication::translate("TCliOptions", "\n--password-stdin (with any command) reads the account password from standard input.");
    return text;
}

// Reads args, whose first entry is the command and not the program's path. It stops at the first
// problem and returns false with errorMsg set; options may then be half filled and must not be
// used. True means that the arguments fit the command, or that help or the version was asked for.
bool ParseCliOptions(const QStringList &args, TCliOptions &options, QString &errorMsg)
{
    // Starts from the defaults, so nothing of an earlier parse stays, above all in the lists that
    // are appended to below.
    options = TCliOptions();
    if (args.isEmpty()) {
        errorMsg = QCoreApplication::translate("TCliOptions", "no command given");
        return false;
    }
    const QString first = args.first();
    // The bare word "help" counts only in this first place; after a command it is an ordinary
    // argument.
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        options.command = TCliOptions::Help;
        return true;
    }
    if (first == QLatin1String("--version")) {
        options.command = TCliOptions::Version;
        return true;
    }
    const CommandInfo *info = nullptr;
    for (const CommandInfo &c : Commands())
        if (first == QLatin1String(c.name))
            info = &c;
    if (!info) {
        errorMsg = QCoreApplication::translate("TCliOptions", "unknown command: ") + first;
        return false;
    }
    options.command = info->command;

    bool endOfOptions = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Everything after a lone "--" is positional, so an argument that begins with dashes can
        // still be given. The marker itself is not kept.
        if (!endOfOptions && a == QLatin1String("--")) {
            endOfOptions = true;
            continue;
        }
        // Returns before the checks at the end, so "download --help" works without a link. A bad
        // option standing before it is still reported first.
        if (!endOfOptions && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            options.help = true;
            return true;
        }
        // Only two dashes make an option. An argument with a single dash, other than -h, goes on
        // to the positional ones.
        if (!endOfOptions && a.startsWith(QLatin1String("--"))) {
            QString name = a;
            QString value;
            bool hasValue = false;
            // Split at the first equals sign only, so "--name=a=b" gives the name "--name" and the
            // value "a=b".
            const int eq = a.indexOf(QLatin1Char('='));
            if (eq > 0) {
                name = a.left(eq);
                value = a.mid(eq + 1);
                hasValue = true;
            }
            // Any command may run the engine with the account: the password comes from a script.
            if (name == QLatin1String("--password-stdin")) {
                // The password is read from standard input and never from the argument, so a value
                // attached here is refused.
                if (hasValue) {
                    errorMsg = QCoreApplication::translate("TCliOptions", "option ") + name + QCoreApplication::translate("TCliOptions", " takes no value");
                    return false;
                }
                options.passwordStdin = true;
                continue;
            }
            // Checked against the command's own list, so an option that another command knows is
            // still refused here.
            if (!info->options.contains(name)) {
                errorMsg = QCoreApplication::translate("TCliOptions", "unknown option for ") + QString::fromLatin1(info->name) + QStringLiteral(": ") + name;
                return false;
            }
            if (TSubscriptionFilter::IsSwitch(name)) {
                if (hasValue) {
                    errorMsg = QCoreApplication::translate("TCliOptions", "option ") + name + QCoreApplication::translate("TCliOptions", " takes no value");
                    return false;
                }
                // The empty string keeps filters in pairs of name and value, which the loops that
                // read it in steps of two rely on.
                options.filters << name << QString();
                continue;
            }
            // Switches take no value.
            if (name == QLatin1String("--playlist-folder") || name == QLatin1String("--again")
                || name == QLatin1String("--from-now") || name == QLatin1String("--install-timer")
                || name == QLatin1String("--remove-timer")) {
                if (hasValue) {
                    errorMsg = QCoreApplication::translate("TCliOptions", "option ") + name + QCoreApplication::translate("TCliOptions", " takes no value");
                    return false;
                }
                if (name == QLatin1String("--playlist-folder"))
                    options.playlistFolder = true;
                else if (name == QLatin1String("--again"))
                    options.again = true;
                else if (name == QLatin1String("--from-now"))
                    options.fromNow = true;
                else if (name == QLatin1String("--install-timer"))
                    options.installTimer = true;
                else
                    options.removeTimer = true;
                continue;
            }
            // A flag never takes the next argument: after "--subtitle-file only" the value is
            // "also" and "only" becomes a positional argument. The other choice has to be written
            // as "--subtitle-file=only".
            if (!hasValue && IsFlag(name)) {
                value = QStringLiteral("also");
                hasValue = true;
            }
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    errorMsg = QCoreApplication::translate("TCliOptions", "option ") + name + QCoreApplication::translate("TCliOptions", " needs a value");
                    return false;
                }
                // The next argument is taken as it stands, even with a dash in front, so
                // "--title-words -live" works. Moving i on keeps it from being read again as an
                // argument of its own.
                value = args.at(++i);
            }
            // A single-valued option given twice keeps the last value, while --playlist collects
            // all of its values.
            if (name == QLatin1String("--format"))
                options.format = value;
            else if (name == QLatin1String("--subtitle"))
                options.subtitle = value;
            else if (name == QLatin1String("--convert"))
                options.convert = value;
            else if (name == QLatin1String("--output"))
                options.output = value;
            else if (name == QLatin1String("--playlist"))
                options.playlists.append(value);
            else if (name == QLatin1String("--items")) {
                QString problem;
                // Called for its complaint alone; the result is dropped and the text is stored. A
                // blank value is refused as well, even when the parser has nothing against it.
                ItemRanges::Parse(value, 1, &problem);
                if (!problem.isEmpty() || value.trimmed().isEmpty()) {
                    errorMsg = QStringLiteral("--items: ")
                        + (problem.isEmpty() ? QCoreApplication::translate("TCliOptions", "no entries named") : problem);
                    return false;
                }
                options.items = value;
            }
            else if (TSubscriptionFilter::OptionNames().contains(name)) {
                // The filter options given so far are set again on a fresh filter before the new
                // one, so SetOption sees the new value together with the earlier ones. Only the
                // answer for the new option decides, since the earlier ones have passed this way
                // already.
                TSubscriptionFilter check;
                for (qsizetype k = 0; k + 1 < options.filters.size(); k += 2)
                    check.SetOption(options.filters.at(k), options.filters.at(k + 1), errorMsg);
                if (!check.SetOption(name, value, errorMsg))
                    return false;
                options.filters << name << value;
            }
            else if (name == QLatin1String("--forget"))
                options.forget = value;
            else if (name == QLatin1String("--import"))
                options.importArchive = value;
            else if (name == QLatin1String("--export"))
                options.exportArchive = value;
            else if (PoliteOptionNames().contains(name)) {
                // The setter writes its own message, so a failure is passed straight on.
                if (!SetPoliteOption(name, value, options, errorMsg))
                    return false;
            } else if (MediaOptionNames().contains(name)) {
                if (!SetMediaOption(name, value, options, errorMsg))
                    return false;
            } else if (name == QLatin1String("--parallel")) {
                bool ok = false;
                options.parallel = value.toInt(&ok);
                // Text that is no number gives 0 with ok false; "0" and "-2" are numbers but too
                // small. All of them get the same message.
                if (!ok || options.parallel < 1) {
                    errorMsg = QCoreApplication::translate("TCliOptions", "--parallel needs a whole number of at least 1");
                    return false;
                }
            }
            continue;
        }
        options.positional.append(a);
    }
    // Checked after the loop because the options may come in any order: --items may stand before
    // its --playlist.
    if ((!options.items.isEmpty() || options.playlistFolder) && options.playlists.isEmpty()) {
        errorMsg = QCoreApplication::translate("TCliOptions", "--items and --playlist-folder go with --playlist");
        return false;
    }
    if (options.installTimer && options.removeTimer) {
        errorMsg = QCoreApplication::translate("TCliOptions", "--install-timer and --remove-timer exclude each other");
        return false;
    }
    // A playlist stands in for the links.
    const int n = options.positional.size() + (options.playlists.isEmpty() ? 0 : 1);
    // "download --playlist LINK" counts 0 + 1 and meets the minimum of 1; "export FILE --playlist
    // LINK" counts 1 + 1 and meets 2. Three playlists still add only one, so an export without a
    // file is refused however many are given. A maximum of -1 skips the upper test, while 0 is a
    // real limit, so "formats x" is refused.
    if (n < info->minPositional || (info->maxPositional >= 0 && n > info->maxPositional)) {
        errorMsg = QCoreApplication::translate("TCliOptions", "wrong number of arguments for ") + QString::fromLatin1(info->name);
        return false;
    }
    return true;
}
