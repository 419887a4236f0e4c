/*
 * Draws the program's icons with QPainter. Each picture is a Draw function working in 24 x 24
 * units; Paint runs it on a transparent pixmap of the wanted size, and MakeIcon collects four such
 * pixmaps into one QIcon. The TIcons methods choose the Draw function from a number. Row keeps its
 * finished icons in a shared cache, while the other methods draw anew on every call.
 */
#include "gui/widgets/Icons.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBlue(0x1a, 0x73, 0xe8);
const QColor kGreen(0x1e, 0x9e, 0x4a);
const QColor kRed(0xe0, 0x3a, 0x2f);
const QColor kAmber(0xf2, 0xa9, 0x00);
const QColor kGrey(0x86, 0x8e, 0x96);
const QColor kBrown(0xb0, 0x72, 0x3a);

// Draws on a 24 x 24 canvas, scaled to the requested size.
template <typename Draw>
QPixmap Paint(int size, Draw draw)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return pm;
}

// The draw function runs once per size, so shapes are rasterised for 16, 24, 32 and 48 pixels
// instead of being resampled. At 16 pixels one canvas unit is about 0.67 pixel, at 48 it is 2.
template <typename Draw>
QIcon MakeIcon(Draw draw)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(Paint(size, draw));
    return icon;
}

// Draws a stem centred on x, 36% of w wide, with a triangular head below it whose tip lies at top
// + stemH + headH. It leaves the painter with no pen and with c as its brush, so callers set their
// own brush for what they draw next.
void DownArrow(QPainter &p, const QColor &c, qreal x, qreal top, qreal stemH, qreal headH, qreal w)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(x - w * 0.18, top, w * 0.36, stemH));
    QPainterPath head;
    head.moveTo(x - w / 2, top + stemH);
    head.lineTo(x + w / 2, top + stemH);
    head.lineTo(x, top + stemH + headH);
    head.closeSubpath();
    p.drawPath(head);
}

void DrawPaste(QPainter &p)
{
    p.setPen(QPen(kBrown.darker(130), 1));
    p.setBrush(kBrown);
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 19), 2, 2);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.8));
    p.drawRect(QRectF(6, 6.5, 12, 14));
    p.setBrush(kGrey);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 1.5, 8, 4), 1.5, 1.5);
    // a small chain link on the paper
    p.setBrush(Qt::NoBrush);
    // The links are outlines only, so the paper shows through them; they overlap between x 10.5
    // and 13.5, which makes them read as joined.
    p.setPen(QPen(kBlue, 1.6));
    p.drawRoundedRect(QRectF(7.5, 11, 6, 3.6), 1.8, 1.8);
    p.drawRoundedRect(QRectF(10.5, 14, 6, 3.6), 1.8, 1.8);
}

void DrawDownloadAll(QPainter &p)
{
    // The lighter arrow goes first because the second one overlaps it: its tip reaches 1 + 6 + 5 =
    // 12, while the darker stem starts at 8. The lower tip ends at 8 + 6 + 6 = 20, just above the
    // bar at 21.
    DownArrow(p, kGreen.lighter(125), 12, 1, 6, 5, 12);
    DownArrow(p, kGreen, 12, 8, 6, 6, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen.darker(120));
    p.drawRect(QRectF(4, 21, 16, 2));
}

void DrawSettings(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    p.save();
    // With the origin at the centre, eight turns of 45 degrees place the teeth evenly round the
    // full circle. The restore afterwards brings back canvas coordinates for the two circles.
    p.translate(12, 12);
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.8, -10.5, 3.6, 5));
        p.rotate(45);
    }
    p.restore();
    // The radius of 7.2 covers the inner ends of the teeth, which begin 5.5 from the centre, so no
    // gap shows between tooth and body.
    p.drawEllipse(QPointF(12, 12), 7.2, 7.2);
    // Clear mode erases to transparency, so the background shows through the hub. The mode stays
    // set on the painter, so this must remain the last shape drawn.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

void DrawAddLink(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(10.5, 6, 3, 12));
    p.drawRect(QRectF(6, 10.5, 12, 3));
}

void DrawDonate(QPainter &p)
{
    // The right half mirrors the left about x = 12, so a control point changed on one side needs
    // its counterpart changed too: x = 8 on the left matches 16 on the right.
    QPainterPath heart;
    heart.moveTo(12, 21);
    heart.cubicTo(1, 13, 2, 3.5, 8, 3.5);
    heart.cubicTo(10.5, 3.5, 12, 6, 12, 7);
    heart.cubicTo(12, 6, 13.5, 3.5, 16, 3.5);
    heart.cubicTo(22, 3.5, 23, 13, 12, 21);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawPath(heart);
}

void DrawStopAll(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7.5, 7.5, 9, 9), 1, 1);
}

void DrawFolder(QPainter &p)
{
    p.setPen(QPen(kAmber.darker(140), 0.8));
    p.setBrush(kAmber.darker(115));
    QPainterPath back;
    back.moveTo(2, 5);
    back.lineTo(9, 5);
    back.lineTo(11, 7.5);
    back.lineTo(22, 7.5);
    back.lineTo(22, 20);
    back.lineTo(2, 20);
    back.closeSubpath();
    p.drawPath(back);
    // The front covers the back from y = 10 down, leaving the darker tab and upper edge visible.
    // The outline pen set above still applies.
    p.setBrush(kAmber);
    p.drawRect(QRectF(2, 10, 20, 10));
}

void DrawRowDownload(QPainter &p)
{
    DownArrow(p, kGreen, 12, 2, 9, 7, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen.darker(120));
    p.drawRect(QRectF(4, 20, 16, 2.5));
}

void DrawRowDelete(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRect(QRectF(4, 4.5, 16, 2.5));
    p.drawRect(QRectF(9, 2, 6, 3));
    QPainterPath bin;
    bin.moveTo(5.5, 8);
    bin.lineTo(18.5, 8);
    bin.lineTo(17, 22);
    bin.lineTo(7, 22);
    bin.closeSubpath();
    p.drawPath(bin);
    p.setBrush(Qt::white);
    // Three slots 2.5 units apart, painted over the bin and so drawn after it.
    for (qreal x : {9.0, 11.5, 14.0})
        p.drawRect(QRectF(x, 10.5, 1.3, 9));
}

void DrawRowStop(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
}

// The bars span 6 to 10.5 and 13.5 to 18, which keeps the pair centred on x = 12.
void DrawPauseBars(QPainter &p, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(6, 4, 4.5, 16), 1, 1);
    p.drawRoundedRect(QRectF(13.5, 4, 4.5, 16), 1, 1);
}

void DrawRowPause(QPainter &p)
{
    DrawPauseBars(p, kBlue);
}

void DrawPauseAll(QPainter &p)
{
    DrawPauseBars(p, kBlue);
}

void DrawResumeAll(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    const QPointF play[3] = {{7, 4}, {7, 20}, {19.5, 12}};
    p.drawPolygon(play, 3);
}

void DrawInfo(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 7), 1.8, 1.8);
    p.drawRect(QRectF(10.5, 10, 3, 8.5));
}

void DrawError(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    // The round caps add half the pen width, 1.3 units, beyond each end of the strokes, still well
    // inside the disc.
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
}

void DrawWarning(QPainter &p)
{
    QPainterPath tri;
    tri.moveTo(12, 2);
    tri.lineTo(23, 21.5);
    tri.lineTo(1, 21.5);
    tri.closeSubpath();
    p.setPen(QPen(kAmber.darker(130), 1));
    p.setBrush(kAmber);
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRect(QRectF(10.8, 8, 2.4, 7.5));
    p.drawEllipse(QPointF(12, 18.3), 1.5, 1.5);
}

void DrawProgram(QPainter &p)
{
    p.setPen(Qt::NoPen);
    // The gradient runs over canvas units from top to bottom, so it scales along with the shape.
    QLinearGradient g(0, 0, 0, 24);
    g.setColorAt(0, kBlue.lighter(120));
    g.setColorAt(1, kBlue.darker(120));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
    DownArrow(p, Qt::white, 12, 4, 7, 6, 12);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 18.5, 12, 2));
}

} // namespace

// A number outside the toolbar images gives a null icon, not an error.
QIcon TIcons::Toolbar(int image)
{
    switch (image) {
    case tiPaste: return MakeIcon(DrawPaste);
    case tiDownloadAll: return MakeIcon(DrawDownloadAll);
    case tiSettings: return MakeIcon(DrawSettings);
    case tiAddLink: return MakeIcon(DrawAddLink);
    case tiDonate: return MakeIcon(DrawDonate);
    case tiStopAll: return MakeIcon(DrawStopAll);
    case tiFolder: return MakeIcon(DrawFolder);
    case tiPauseAll: return MakeIcon(DrawPauseAll);
    case tiResumeAll: return MakeIcon(DrawResumeAll);
    default: return {};
    }
}

namespace {
// Every row shows the same three pictures: drawn once and shared (QIcon is implicitly
// shared), not drawn again in four sizes for each of a thousand rows. Emptied with the
// application, before which pixmaps must go.
QHash<int, QIcon> RowIconCache;

void ClearRowIconCache()
{
    RowIconCache.clear();
}
} // namespace

QIcon TIcons::Row(int image)
{
    // The lookup uses constFind so that a miss adds no entry; an empty cache is what triggers the
    // registration below.
    const auto cached = RowIconCache.constFind(image);
    if (cached != RowIconCache.cend())
        return cached.value();
    QIcon icon;
    switch (image) {
    case riDownload: icon = MakeIcon(DrawRowDownload); break;
    case riDelete: icon = MakeIcon(DrawRowDelete); break;
    case riStop: icon = MakeIcon(DrawRowStop); break;
    case riPause: icon = MakeIcon(DrawRowPause); break;
    // Returns before the insert, so unknown numbers never enter the cache. The value 2 is one of
    // them, as the row images skip from 1 to 3.
    default: return {};
    }
    // Registered just before the first insert, so that the cleanup is added once per filling of
    // the cache and not once per icon. Inserting first would make this test fail and leave the
    // pixmaps alive past the application.
    if (RowIconCache.isEmpty())
        qAddPostRoutine(ClearRowIconCache);
    RowIconCache.insert(image, icon);
    return icon;
}

QIcon TIcons::LogType(int logType)
{
    switch (logType) {
    case 1: return MakeIcon(DrawError);
    case 2: return MakeIcon(DrawWarning);
    // Any type other than 1 and 2 counts as information.
    default: return MakeIcon(DrawInfo);
    }
}

QPixmap TIcons::ProgramPicture(int size)
{
    return Paint(size, DrawProgram);
}

QIcon TIcons::ProgramIcon()
{
    return MakeIcon(DrawProgram);
}
