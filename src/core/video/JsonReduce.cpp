/*
 * Shortens a JSON document before Qt parses it, by copying its bytes to a new buffer without the
 * members that are not needed. One cursor, FPos, moves forward through the input: Value and the
 * methods it calls check a value and step past it, while Filtered and CopyValue also append to
 * FOut. Filtered calls itself for the streams and the subtitle tracks, with a level that says
 * which members to keep there. Malformed or unusual input throws TGiveUp, which ForParsing catches
 * to return the input unchanged, so half-written output never reaches a caller.
 */
#include "core/video/JsonReduce.h"

#include <cstring>

namespace {

// Top-level members no part of the program reads.
constexpr const char *kDroppedTop[] = {"thumbnails", "heatmap", "requested_formats", "requested_downloads",
                                       "requested_subtitles", "_format_sort_fields", "chapters", "tags",
                                       "categories", "fragments", "http_headers"};
// What the program reads of a stream.
constexpr const char *kStreamMembers[] = {"format_id", "ext",    "protocol", "vcodec",      "acodec",
                                          "width",     "height", "fps",      "tbr",         "abr",
                                          "vbr",       "format_note", "language", "language_preference",
                                          "has_drm",   "audio_channels", "source_preference"};
// Far below Qt's own limit: deeper documents go to Qt's reader whole.
constexpr int kMaxDepth = 500;

// Name points into the document and has no terminating zero, so the lengths are compared first and
// then the bytes: "tag" does not match "tags".
template <size_t N>
bool Listed(const char *const (&List)[N], const char *Name, qsizetype Size)
{
    for (const char *entry : List)
        if (qsizetype(std::strlen(entry)) == Size && std::memcmp(entry, Name, size_t(Size)) == 0)
            return true;
    return false;
}

// Carries no data: it only unwinds the recursion, from whatever depth, to ForParsing.
struct TGiveUp
{
};

// Holds pointers into the caller's bytes and owns none of them, so Json must outlive the object.
// Good for one Run: the cursor is not set back and the output is moved out.
class TReducer
{
public:
    explicit TReducer(const QByteArray &Json)
        : FData(Json.constData())
        , FEnd(Json.constData() + Json.size())
        , FPos(Json.constData())
    {
    }

    QByteArray Run()
    {
        // A byte order mark, like anything unusual, is left to Qt's reader.
        SkipSpace();
        if (FPos >= FEnd || *FPos != '{')
            throw TGiveUp();
        // An eighth of the input is only a first guess; the buffer grows when more is kept.
        FOut.reserve(qsizetype(FEnd - FData) / 8);
        TopObject();
        SkipSpace();
        if (FPos != FEnd)
            throw TGiveUp();
        return std::move(FOut);
    }

private:
    // Two paths lead down from lvTop: "formats" is an array (lvStreams) of objects (lvStream);
    // "subtitles" and "automatic_captions" are objects keyed by language (lvTracksByLanguage)
    // holding arrays (lvTracks) of objects (lvTrack).
    enum TLevel { lvTop, lvStreams, lvStream, lvTracksByLanguage, lvTracks, lvTrack };

    void SkipSpace()
    {
        while (FPos < FEnd && (*FPos == ' ' || *FPos == '\t' || *FPos == '\n' || *FPos == '\r'))
            ++FPos;
    }

    void Expect(char C)
    {
        SkipSpace();
        if (FPos >= FEnd || *FPos != C)
            throw TGiveUp();
        ++FPos;
    }

    bool Peek(char C)
    {
        SkipSpace();
        return FPos < FEnd && *FPos == C;
    }

    static bool Hex(char C)
    {
        return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
    }

    // One well-formed UTF-8 sequence starting at FPos (a byte >= 0x80); noncharacters and
    // everything Qt might see otherwise are given up on.
    void Utf8()
    {
        const auto *p = reinterpret_cast<const unsigned char *>(FPos);
        const auto *end = reinterpret_cast<const unsigned char *>(FEnd);
        const unsigned char b = p[0];
        int n = 0;
        // The bounds of the second byte only; later ones span 0x80 to 0xBF. The narrower bounds
        // set below shut out overlong forms (0xE0, 0xF0), surrogates (0xED) and code points above
        // 0x10FFFF (0xF4).
        unsigned lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            throw TGiveUp();
        }
        if (end - p <= n)
            throw TGiveUp();
        // The lead byte keeps 5, 4 or 3 payload bits and each further byte adds six: E2 82 AC goes
        // 0x2, 0x82, 0x20AC.
        unsigned code = b & (n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07);
        for (int i = 1; i <= n; ++i) {
            const unsigned c = p[i];
            if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF))
                throw TGiveUp();
            code = (code << 6) | (c & 0x3F);
        }
        // The mask catches the last two code points of each plane: 0x1FFFF & 0xFFFE is 0xFFFE.
        if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE)
            throw TGiveUp();
        FPos += n + 1;
    }

    // A string at FPos; returns its bytes between the quotes. Escaped says whether it has
    // any escape.
    std::pair<const char *, qsizetype> String(bool &Escaped)
    {
        Expect('"');
        const char *start = FPos;
        Escaped = false;
        while (true) {
            if (FPos >= FEnd)
                throw TGiveUp();
            const unsigned char c = static_cast<unsigned char>(*FPos);
            if (c == '"')
                break;
            if (c < 0x20)
                throw TGiveUp();
            if (c == '\\') {
                Escaped = true;
                if (FEnd - FPos < 2)
                    throw TGiveUp();
                // strchr also finds the zero that ends its list, hence the separate test for a
                // zero byte below.
                const char e = FPos[1];
                if (e == 'u') {
                    if (FEnd - FPos < 6 || !Hex(FPos[2]) || !Hex(FPos[3]) || !Hex(FPos[4]) || !Hex(FPos[5]))
                        throw TGiveUp();
                    FPos += 6;
                } else if (std::strchr("\"\\/bfnrt", e) && e != '\0') {
                    FPos += 2;
                } else {
                    throw TGiveUp();
                }
            } else if (c >= 0x80) {
                Utf8();
            } else {
                ++FPos;
            }
        }
        const qsizetype size = FPos - start;
        ++FPos;
        return {start, size};
    }

    // At least one digit is required, so "-", "1." and "1e" are given up.
    void Digits()
    {
        const char *start = FPos;
        while (FPos < FEnd && *FPos >= '0' && *FPos <= '9')
            ++FPos;
        if (FPos == start)
            throw TGiveUp();
    }

    void Number()
    {
        const char *start = FPos;
        if (*FPos == '-')
            ++FPos;
        // A leading zero ends the integer part. Of "012" only the 0 is taken, and the caller then
        // gives up at the 1, where it expects a comma or a closing bracket.
        if (FPos < FEnd && *FPos == '0')
            ++FPos;
        else
            Digits();
        if (FPos < FEnd && *FPos == '.') {
            ++FPos;
            Digits();
        }
        if (FPos < FEnd && (*FPos == 'e' || *FPos == 'E')) {
            ++FPos;
            if (FPos < FEnd && (*FPos == '+' || *FPos == '-'))
                ++FPos;
            const char *exp = FPos;
            Digits();
            // Out of a double's range: how Qt takes that is Qt's to say.
            if (FPos - exp > 2)
                throw TGiveUp();
        }
        if (FPos - start > 300)
            throw TGiveUp();
    }

    void Literal(const char *Word)
    {
        // The byte after the word is not looked at: in "truex" the caller stumbles over the x.
        const size_t n = std::strlen(Word);
        if (size_t(FEnd - FPos) < n || std::memcmp(FPos, Word, n) != 0)
            throw TGiveUp();
        FPos += n;
    }

    // Checks the value at FPos and goes past it; Depth counts the open containers.
    void Value(int Depth)
    {
        SkipSpace();
        if (FPos >= FEnd)
            throw TGiveUp();
        switch (*FPos) {
        case '{': {
            // Depth leaves out the container about to open, so 500 nested ones pass and the next
            // gives up. This also bounds the recursion.
            if (Depth + 1 > kMaxDepth)
                throw TGiveUp();
            ++FPos;
            // Empty objects are settled here, because the loop demands a name each time round.
            // That is also how a trailing comma, as in {"a":1,}, is refused.
            if (Peek('}')) {
                ++FPos;
                return;
            }
            do {
                bool escaped;
                String(escaped);
                Expect(':');
                Value(Depth + 1);
            } while (Comma());
            Expect('}');
            return;
        }
        case '[': {
            if (Depth + 1 > kMaxDepth)
                throw TGiveUp();
            ++FPos;
            if (Peek(']')) {
                ++FPos;
                return;
            }
            do
                Value(Depth + 1);
            while (Comma());
            Expect(']');
            return;
        }
        case '"': {
            bool escaped;
            String(escaped);
            return;
        }
        case 't':
            Literal("true");
            return;
        case 'f':
            Literal("false");
            return;
        case 'n':
            Literal("null");
            return;
        default:
            if (*FPos == '-' || (*FPos >= '0' && *FPos <= '9')) {
                Number();
                return;
            }
            throw TGiveUp();
        }
    }

    bool Comma()
    {
        if (!Peek(','))
            return false;
        ++FPos;
        return true;
    }

    // Copies the value at FPos as it stands.
    void CopyValue(int Depth)
    {
        // White space before the value is left out; white space inside it is copied along.
        SkipSpace();
        const char *start = FPos;
        Value(Depth);
        FOut.append(start, FPos - start);
    }

    // A member name at FPos, copied with its quotes; Name and Size are its bytes.
    void Key(const char *&Name, qsizetype &Size, bool &Escaped)
    {
        SkipSpace();
        const char *start = FPos;
        const auto s = String(Escaped);
        Name = s.first;
        Size = s.second;
        // No copy is made: FKey refers to the document's own bytes.
        FKey = QByteArray::fromRawData(start, FPos - start);
    }

    // An object whose members are filtered by Level's rule, or any other value copied.
    void Filtered(TLevel Level, int Depth)
    {
        SkipSpace();
        const bool isObject = FPos < FEnd && *FPos == '{';
        const bool isArray = FPos < FEnd && *FPos == '[';
        const bool wantsArray = Level == lvStreams || Level == lvTracks;
        // A member of another type than expected, such as "formats": null, is copied whole, so the
        // parser meets it just as the document has it.
        if ((wantsArray && !isArray) || (!wantsArray && !isObject) || Depth + 1 > kMaxDepth) {
            CopyValue(Depth);
            return;
        }
        ++FPos;
        FOut.append(wantsArray ? '[' : '{');
        const char close = wantsArray ? ']' : '}';
        if (Peek(close)) {
            ++FPos;
            FOut.append(close);
            return;
        }
        bool first = true;
        do {
            if (wantsArray) {
                if (!first)
                    FOut.append(',');
                first = false;
                Filtered(Level == lvStreams ? lvStream : lvTrack, Depth + 1);
                // In a do-while loop this still evaluates Comma(), which steps to the next
                // element.
                continue;
            }
            const char *name;
            qsizetype size;
            bool escaped;
            Key(name, size, escaped);
            // A name spelled with escapes could be any of the names that matter.
            if (escaped && Level != lvTracksByLanguage)
                throw TGiveUp();
            Expect(':');
            bool keep = true;
            TLevel inner = lvTop;
            bool filtered = false;
            switch (Level) {
            case lvTop:
                // The top level drops by list and keeps names it does not know. ParseJson relies
                // on that when it takes the root itself, with its "url", as the single stream.
                keep = !Listed(kDroppedTop, name, size);
                if (size == 7 && std::memcmp(name, "formats", 7) == 0) {
                    filtered = true;
                    inner = lvStreams;
                } else if ((size == 9 && std::memcmp(name, "subtitles", 9) == 0)
                           || (size == 18 && std::memcmp(name, "automatic_captions", 18) == 0)) {
                    filtered = true;
                    inner = lvTracksByLanguage;
                }
                break;
            case lvStream:
                // Here the list says what stays. A stream member newly read elsewhere must be
                // added to kStreamMembers, or it will look absent.
                keep = Listed(kStreamMembers, name, size);
                break;
            case lvTracksByLanguage:
                filtered = true;
                inner = lvTracks;
                break;
            case lvTrack:
                keep = size == 3 && std::memcmp(name, "ext", 3) == 0;
                break;
            default:
                break;
            }
            // A dropped value is still checked in full, so an error inside it sends the whole
            // document to Qt.
            if (!keep) {
                Value(Depth + 1);
                continue;
            }
            // The flag changes only once a member is written, so dropped ones leave no stray
            // comma: {"tags":[],"id":"x"} becomes {"id":"x"}.
            if (!first)
                FOut.append(',');
            first = false;
            // Must come before the call to Filtered, whose nested Key calls overwrite FKey.
            FOut.append(FKey);
            FOut.append(':');
            if (filtered)
                Filtered(inner, Depth + 1);
            else
                CopyValue(Depth + 1);
        } while (Comma());
        Expect(close);
        FOut.append(close);
    }

    void TopObject() { Filtered(lvTop, 0); }

    const char *FData;
    const char *FEnd;
    const char *FPos;
    QByteArray FOut;
    // The member name read last, with its quotes.
    QByteArray FKey;
};

} // namespace

namespace JsonReduce {

// The result is either the reduced document, with its own bytes, or Json itself, which QByteArray
// shares without copying. Other exceptions, such as a failed allocation, pass through.
QByteArray ForParsing(const QByteArray &Json)
{
    try {
        return TReducer(Json).Run();
    } catch (const TGiveUp &) {
        return Json;
    }
}

} // namespace JsonReduce
