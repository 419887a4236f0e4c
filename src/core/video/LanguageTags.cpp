/*
 * Translates language codes between two-letter, three-letter and readable forms, and decides which
 * subtitle codes and file types are acceptable. CanonicalLanguageCode is the common step:
 * LanguageName uses it to find a list entry spelled differently, and Iso639_2Tag uses it to bring
 * several spellings to one before looking up the three-letter code. The static tables are
 * consulted first and TIsoCodes::System() covers codes they lack. The lookup hashes and the
 * extension list are built on first use and only read afterwards.
 */
#include "core/video/LanguageTags.h"

#include "core/video/IsoCodes.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// One table row. Several rows may share a Three, and both tables may share a Two, so the order of
// rows and of insertion decides which one a lookup finds.
struct TPair
{
    const char *Two;
    const char *Three;
};

// ISO 639-1 codes with their ISO 639-2/T counterparts.
const TPair kIso639[] = {
    {"aa", "aar"},
    {"ab", "abk"},
    {"ae", "ave"},
    {"af", "afr"},
    {"ak", "aka"},
    {"am", "amh"},
    {"an", "arg"},
    {"ar", "ara"},
    {"as", "asm"},
    {"av", "ava"},
    {"ay", "aym"},
    {"az", "aze"},
    {"ba", "bak"},
    {"be", "bel"},
    {"bg", "bul"},
    {"bh", "bih"},
    {"bi", "bis"},
    {"bm", "bam"},
    {"bn", "ben"},
    {"bo", "bod"},
    {"br", "bre"},
    {"bs", "bos"},
    {"ca", "cat"},
    {"ce", "che"},
    {"ch", "cha"},
    {"co", "cos"},
    {"cr", "cre"},
    {"cs", "ces"},
    {"cu", "chu"},
    {"cv", "chv"},
    {"cy", "cym"},
    {"da", "dan"},
    {"de", "deu"},
    {"dv", "div"},
    {"dz", "dzo"},
    {"ee", "ewe"},
    {"el", "ell"},
    {"en", "eng"},
    {"eo", "epo"},
    {"es", "spa"},
    {"et", "est"},
    {"eu", "eus"},
    {"fa", "fas"},
    {"ff", "ful"},
    {"fi", "fin"},
    {"fj", "fij"},
    {"fo", "fao"},
    {"fr", "fra"},
    {"fy", "fry"},
    {"ga", "gle"},
    {"gd", "gla"},
    {"gl", "glg"},
    {"gn", "grn"},
    {"gu", "guj"},
    {"gv", "glv"},
    {"ha", "hau"},
    {"he", "heb"},
    {"hi", "hin"},
    {"ho", "hmo"},
    {"hr", "hrv"},
    {"ht", "hat"},
    {"hu", "hun"},
    {"hy", "hye"},
    {"hz", "her"},
    {"ia", "ina"},
    {"id", "ind"},
    {"ie", "ile"},
    {"ig", "ibo"},
    {"ii", "iii"},
    {"ik", "ipk"},
    {"io", "ido"},
    {"is", "isl"},
    {"it", "ita"},
    {"iu", "iku"},
    {"ja", "jpn"},
    {"jv", "jav"},
    {"ka", "kat"},
    {"kg", "kon"},
    {"ki", "kik"},
    {"kj", "kua"},
    {"kk", "kaz"},
    {"kl", "kal"},
    {"km", "khm"},
    {"kn", "kan"},
    {"ko", "kor"},
    {"kr", "kau"},
    {"ks", "kas"},
    {"ku", "kur"},
    {"kv", "kom"},
    {"kw", "cor"},
    {"ky", "kir"},
    {"la", "lat"},
    {"lb", "ltz"},
    {"lg", "lug"},
    {"li", "lim"},
    {"ln", "lin"},
    {"lo", "lao"},
    {"lt", "lit"},
    {"lu", "lub"},
    {"lv", "lav"},
    {"mg", "mlg"},
    {"mh", "mah"},
    {"mi", "mri"},
    {"mk", "mkd"},
    {"ml", "mal"},
    {"mn", "mon"},
    {"mr", "mar"},
    {"ms", "msa"},
    {"mt", "mlt"},
    {"my", "mya"},
    {"na", "nau"},
    {"nb", "nob"},
    {"nd", "nde"},
    {"ne", "nep"},
    {"ng", "ndo"},
    {"nl", "nld"},
    {"nn", "nno"},
    {"no", "nor"},
    {"nr", "nbl"},
    {"nv", "nav"},
    {"ny", "nya"},
    {"oc", "oci"},
    {"oj", "oji"},
    {"om", "orm"},
    {"or", "ori"},
    {"os", "oss"},
    {"pa", "pan"},
    {"pi", "pli"},
    {"pl", "pol"},
    {"ps", "pus"},
    {"pt", "por"},
    {"qu", "que"},
    {"rm", "roh"},
    {"rn", "run"},
    {"ro", "ron"},
    {"ru", "rus"},
    {"rw", "kin"},
    {"sa", "san"},
    {"sc", "srd"},
    {"sd", "snd"},
    {"se", "sme"},
    {"sg", "sag"},
    {"si", "sin"},
    {"sk", "slk"},
    {"sl", "slv"},
    {"sm", "smo"},
    {"sn", "sna"},
    {"so", "som"},
    {"sq", "sqi"},
    {"sr", "srp"},
    {"ss", "ssw"},
    {"st", "sot"},
    {"su", "sun"},
    {"sv", "swe"},
    {"sw", "swa"},
    {"ta", "tam"},
    {"te", "tel"},
    {"tg", "tgk"},
    {"th", "tha"},
    {"ti", "tir"},
    {"tk", "tuk"},
    {"tl", "tgl"},
    {"tn", "tsn"},
    {"to", "ton"},
    {"tr", "tur"},
    {"ts", "tso"},
    {"tt", "tat"},
    {"tw", "twi"},
    {"ty", "tah"},
    {"ug", "uig"},
    {"uk", "ukr"},
    {"ur", "urd"},
    {"uz", "uzb"},
    {"ve", "ven"},
    {"vi", "vie"},
    {"vo", "vol"},
    {"wa", "wln"},
    {"wo", "wol"},
    {"xh", "xho"},
    {"yi", "yid"},
    {"yo", "yor"},
    {"za", "zha"},
    {"zh", "zho"},
    {"zu", "zul"},
    // Withdrawn codes that sites still send.
    {"iw", "heb"},
    {"in", "ind"},
    {"ji", "yid"},
};

// Bibliographic ISO 639-2 codes that differ from the terminological ones.
const TPair kIso639B[] = {
    {"sq", "alb"}, {"hy", "arm"}, {"eu", "baq"}, {"bo", "tib"}, {"my", "bur"}, {"cs", "cze"},
    {"zh", "chi"}, {"cy", "wel"}, {"de", "ger"}, {"nl", "dut"}, {"el", "gre"}, {"fa", "per"},
    {"fr", "fre"}, {"ka", "geo"}, {"is", "ice"}, {"mk", "mac"}, {"mi", "mao"}, {"ms", "may"},
    {"ro", "rum"}, {"sk", "slo"},
};

// Returns the part before the first "-" or "_", so "zh-Hans" and "zh_TW" both give "zh"; a code
// without a separator comes back whole, in its own letter case.
QString PrimaryOf(const QString &code)
{
    return code.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
}

} // namespace

QString CanonicalLanguageCode(const QString &code)
{
    // The first row for a three-letter code wins, so "heb" gives "he" and not the withdrawn "iw"
    // at the end of the table. Moving those rows up would change the result. The bibliographic
    // codes are added as further keys: "ger" and "deu" both lead to "de".
    static const QHash<QString, QString> twoOf = [] {
        QHash<QString, QString> t;
        for (const TPair &p : kIso639)
            if (!t.contains(QLatin1String(p.Three)))
                t.insert(QLatin1String(p.Three), QLatin1String(p.Two));
        for (const TPair &p : kIso639B)
            t.insert(QLatin1String(p.Three), QLatin1String(p.Two));
        return t;
    }();
    const QString primary = PrimaryOf(code);
    // Only a three-letter primary part is rewritten; "pt-BR" and an empty code leave here
    // untouched.
    if (primary.size() != 3)
        return code;
    const auto it = twoOf.constFind(primary.toLower());
    // The rest is cut from the original text, so separator and letter case survive: "eng-US"
    // becomes "en" + "-US".
    if (it != twoOf.constEnd())
        return *it + code.mid(primary.size());
    const QString two = TIsoCodes::System().Alpha2(primary);
    return two.isEmpty() ? code : two + code.mid(primary.size());
}

// Goes from the most exact match to the loosest: the whole code in the list, its canonical form,
// then the primary language with the remaining subtags described in brackets. An empty name in the
// list counts as no match, so the search goes on.
QString LanguageName(const QString &code, const TLangCodeList &known)
{
    // The first entry with this code decides, whatever its letter case.
    auto find = [&known](const QString &c) -> QString {
        for (const TLangCode &l : known)
            if (l.Code.compare(c, Qt::CaseInsensitive) == 0)
                return l.Name;
        return QString();
    };
    if (code.isEmpty())
        return code;
    QString name = find(code);
    if (name.isEmpty())
        name = find(CanonicalLanguageCode(code));
    if (!name.isEmpty())
        return name;
    // A tag: language, then script ("Hans"), region ("BR", "419") and other subtags; the
    // language names itself, the others say what sets the track apart.
    const QStringList parts = code.split(QRegularExpression(QStringLiteral("[-_]")));
    const TIsoCodes &iso = TIsoCodes::System();
    const QString primary = parts.first();
    QString base = find(primary);
    if (base.isEmpty())
        base = find(CanonicalLanguageCode(primary));
    // The list passed in has precedence over the ISO names, which serve only when it has no name
    // for the primary language.
    if (base.isEmpty())
        base = iso.LanguageName(primary);
    // Without a name for the language the subtags would qualify nothing, so the raw code is
    // returned.
    if (base.isEmpty())
        return code;
    QStringList qualifiers;
    // The two patterns cannot both match: a script has four letters, a region two letters or three
    // digits, as in "419".
    static const QRegularExpression script(QStringLiteral("^[A-Za-z]{4}$"));
    static const QRegularExpression region(QStringLiteral("^([A-Za-z]{2}|\\d{3})$"));
    for (int i = 1; i < parts.size(); ++i) {
        const QString &sub = parts.at(i);
        QString what;
        // "orig" also has four letters, so it must be tested before the script pattern.
        if (sub.compare(QLatin1String("orig"), Qt::CaseInsensitive) == 0)
            what = QStringLiteral("original");
        else if (script.match(sub).hasMatch())
            what = iso.ScriptName(sub);
        else if (region.match(sub).hasMatch())
            what = iso.RegionName(sub);
        // A subtag without a known name is shown as it stands, so two tracks differing only there
        // keep different names. Empty subtags, as in "en--US", are dropped.
        if (what.isEmpty() && !sub.isEmpty())
            what = sub;
        if (!what.isEmpty())
            qualifiers << what;
    }
    return qualifiers.isEmpty() ? base : base + QStringLiteral(" (") + qualifiers.join(QStringLiteral(", ")) + QLatin1Char(')');
}

const QStringList &ConvertibleSubtitleExts()
{
    // Callers share this one list by reference.
    static const QStringList exts{QStringLiteral("vtt"),  QStringLiteral("srt"), QStringLiteral("ttml"),
                                  QStringLiteral("dfxp"), QStringLiteral("tt"), QStringLiteral("ass"), QStringLiteral("lrc")};
    return exts;
}

// "ger" becomes "de" and then "deu"; "pt-BR" loses its region and gives "por". The result is thus
// the terminological code even when the bibliographic one came in.
QString Iso639_2Tag(const QString &code)
{
    // Here the two-letter code is the key, so the withdrawn codes need their own rows: "iw" gives
    // "heb" directly.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const TPair &p : kIso639)
            t.insert(QLatin1String(p.Two), QLatin1String(p.Three));
        return t;
    }();
    const QString primary = PrimaryOf(CanonicalLanguageCode(code)).toLower();
    const auto it = table.constFind(primary);
    if (it != table.constEnd())
        return *it;
    // Reached by languages outside the table, such as those without a two-letter code.
    const QString known = TIsoCodes::System().Alpha3(primary);
    if (!known.isEmpty())
        return known;
    // A primary part of three letters that nothing above recognised is passed on as its own tag;
    // other shapes end as "und".
    static const QRegularExpression three(QStringLiteral("^[a-z]{3}$"));
    if (three.match(primary).hasMatch())
        return primary;
    return QStringLiteral("und");
}

bool IsUsableSubtitleCode(const QString &code)
{
    // One letter or digit, then 1 to 34 more characters, so a single letter is refused. The first
    // character has the narrower set to keep out a leading "-" or "_". "all" fits the pattern and
    // needs its own test, in any letter case.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]{1,34}$"));
    return re.match(code).hasMatch() && code.compare(QLatin1String("all"), Qt::CaseInsensitive) != 0;
}
