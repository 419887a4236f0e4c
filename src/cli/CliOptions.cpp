#include "CliOptions.h"

#include "media/NameTemplate.h"
#include "media/TimeRange.h"

#include <QHash>
#include <QRegularExpression>

namespace {

struct CommandInfo
{
    TCliOptions::Command command;
    const char *name;
    const char *usage;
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
    if (name == QLatin1String("--range")) {
        TTimeRange range;
        if (!TimeRange::Parse(value, range, errorMsg))
            return false;
        options.range = value;
    } else if (name == QLatin1String("--audio-language")) {
        static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}([-_][A-Za-z0-9]{1,8})*$"));
        if (!code.match(value).hasMatch()) {
            errorMsg = QStringLiteral("--audio-language needs a language code such as \"de\" or \"pt-BR\"");
            return false;
        }
        options.audioLanguage = value;
    } else if (name == QLatin1String("--subtitle-file")) {
        if (value != QLatin1String("also") && value != QLatin1String("only")) {
            errorMsg = QStringLiteral("--subtitle-file takes \"also\" (the default) or \"only\"");
            return false;
        }
        options.subtitleFile = value;
    } else if (name == QLatin1String("--name")) {
        errorMsg = NameTemplate::Problem(value);
        if (!errorMsg.isEmpty() || value.trimmed().isEmpty()) {
            if (errorMsg.isEmpty())
                errorMsg = QStringLiteral("--name needs a template such as \"%(uploader)s - %(title)s\"");
            return false;
        }
        options.name = value;
    }
    return true;
}

const QList<CommandInfo> &Commands()
{
    static const QList<CommandInfo> commands = {
        {TCliOptions::Info, "info", "morvane info LINK", 1, 1, {}},
        {TCliOptions::Formats, "formats", "morvane formats", 0, 0, {}},
        {TCliOptions::Download, "download",
         "morvane download LINK... [--playlist LINK] [--format F] [--subtitle CODE] [--convert TITLE] [--output DIR] "
         "[--parallel N] [--range START-END] [--audio-language CODE] [--subtitle-file[=only]] [--name TEMPLATE]",
         1, -1,
         QStringList{QStringLiteral("--format"), QStringLiteral("--subtitle"), QStringLiteral("--convert"),
                     QStringLiteral("--output"), QStringLiteral("--parallel"), QStringLiteral("--playlist")}
             + MediaOptionNames()},
        {TCliOptions::Batch, "batch", "morvane batch FILE [--parallel N] [--output DIR]", 1, 1,
         {QStringLiteral("--output"), QStringLiteral("--parallel")}},
        {TCliOptions::Export, "export",
         "morvane export FILE.mrq LINK... [--playlist LINK] [--format F] [--subtitle CODE] [--convert TITLE] "
         "[--range START-END] [--audio-language CODE]",
         2, -1,
         {QStringLiteral("--format"), QStringLiteral("--subtitle"), QStringLiteral("--convert"),
          QStringLiteral("--playlist"), QStringLiteral("--range"), QStringLiteral("--audio-language")}},
        {TCliOptions::List, "list", "morvane list FILE.mrq", 1, 1, {}},
        {TCliOptions::UpdateEngines, "update-engines", "morvane update-engines", 0, 0, {}},
        {TCliOptions::Doctor, "doctor", "morvane doctor", 0, 0, {}},
    };
    return commands;
}

const CommandInfo *FindCommand(TCliOptions::Command command)
{
    for (const CommandInfo &c : Commands())
        if (c.command == command)
            return &c;
    return nullptr;
}

} // namespace

QString CliUsage(TCliOptions::Command command)
{
    if (const CommandInfo *c = FindCommand(command))
        return QStringLiteral("usage: ") + QString::fromLatin1(c->usage);
    QString text = QStringLiteral("usage: morvane COMMAND [ARGS]\n\ncommands:\n");
    for (const CommandInfo &c : Commands())
        text += QStringLiteral("  ") + QString::fromLatin1(c.usage) + QLatin1Char('\n');
    text += QStringLiteral("\nmorvane --version prints the program version; COMMAND --help explains one command.");
    return text;
}

bool ParseCliOptions(const QStringList &args, TCliOptions &options, QString &errorMsg)
{
    options = TCliOptions();
    if (args.isEmpty()) {
        errorMsg = QStringLiteral("no command given");
        return false;
    }
    const QString first = args.first();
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
        errorMsg = QStringLiteral("unknown command: ") + first;
        return false;
    }
    options.command = info->command;

    bool endOfOptions = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!endOfOptions && a == QLatin1String("--")) {
            endOfOptions = true;
            continue;
        }
        if (!endOfOptions && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            options.help = true;
            return true;
        }
        if (!endOfOptions && a.startsWith(QLatin1String("--"))) {
            QString name = a;
            QString value;
            bool hasValue = false;
            const int eq = a.indexOf(QLatin1Char('='));
            if (eq > 0) {
                name = a.left(eq);
                value = a.mid(eq + 1);
                hasValue = true;
            }
            if (!info->options.contains(name)) {
                errorMsg = QStringLiteral("unknown option for ") + QString::fromLatin1(info->name) + QStringLiteral(": ") + name;
                return false;
            }
            if (!hasValue && IsFlag(name)) {
                value = QStringLiteral("also");
                hasValue = true;
            }
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    errorMsg = QStringLiteral("option ") + name + QStringLiteral(" needs a value");
                    return false;
                }
                value = args.at(++i);
            }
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
            else if (MediaOptionNames().contains(name)) {
                if (!SetMediaOption(name, value, options, errorMsg))
                    return false;
            } else if (name == QLatin1String("--parallel")) {
                bool ok = false;
                options.parallel = value.toInt(&ok);
                if (!ok || options.parallel < 1) {
                    errorMsg = QStringLiteral("--parallel needs a whole number of at least 1");
                    return false;
                }
            }
            continue;
        }
        options.positional.append(a);
    }
    // A playlist stands in for the links.
    const int n = options.positional.size() + (options.playlists.isEmpty() ? 0 : 1);
    if (n < info->minPositional || (info->maxPositional >= 0 && n > info->maxPositional)) {
        errorMsg = QStringLiteral("wrong number of arguments for ") + QString::fromLatin1(info->name);
        return false;
    }
    return true;
}
