// Draws the built-in pictures into <out>/<number>.png and a labelled contact
// sheet into <out>/../contact-sheet.png. Same bytes on every run.

#include "pictures.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

// number names the output file <number>.png and is printed with name under the picture's
// contact-sheet cell.
struct Picture {
    // Output file name and the first half of the contact-sheet label.
    int number;
    const char *name;
    // A plain function pointer: the capture-free lambdas in kPictures convert to it.
    QImage (*draw)();
};

// This order is the contact-sheet order. contactSheet reads kPictures[i] as the label for
// images[i], so main must build the images in exactly this sequence.
const std::array kPictures = {
    Picture{168, "bita", [] { return pg::flag(0); }},
    Picture{169, "busa", [] { return pg::flag(1); }},
    Picture{170, "ico1", [] { return pg::lineIcon(1); }},
    Picture{171, "ico2", [] { return pg::lineIcon(2); }},
    Picture{172, "ico3", [] { return pg::lineIcon(3); }},
    Picture{173, "ico4", [] { return pg::lineIcon(4); }},
    Picture{174, "ico5", [] { return pg::lineIcon(5); }},
    Picture{175, "ico6", [] { return pg::lineIcon(6); }},
    Picture{176, "icona", [] { return pg::appIcon(); }},
    Picture{178, "notfound", [] { return pg::notFound(); }},
    Picture{179, "cls1", [] { return pg::concrete(1); }},
    Picture{180, "cls2", [] { return pg::concrete(2); }},
    Picture{181, "cls3", [] { return pg::concrete(3); }},
    Picture{182, "cls4", [] { return pg::concrete(4); }},
    Picture{183, "cls5", [] { return pg::concrete(5); }},
    Picture{184, "marble1", [] { return pg::marble(1); }},
    Picture{185, "marble2", [] { return pg::marble(2); }},
    Picture{186, "marble3", [] { return pg::marble(3); }},
    Picture{187, "marble4", [] { return pg::marble(4); }},
    Picture{188, "marble5", [] { return pg::marble(5); }},
    Picture{189, "marble6", [] { return pg::marble(6); }},
    Picture{190, "marble7", [] { return pg::marble(7); }},
    Picture{191, "marble8", [] { return pg::marble(8); }},
    Picture{192, "patch", [] { return pg::patchwork(); }},
    Picture{193, "pyramid", [] { return pg::pyramids(); }},
    Picture{194, "rock1", [] { return pg::rock(1); }},
    Picture{195, "rock2", [] { return pg::rock(2); }},
    Picture{196, "rock3", [] { return pg::rock(3); }},
    Picture{197, "rock4", [] { return pg::rock(4); }},
    Picture{198, "wood1", [] { return pg::wood(1); }},
    Picture{199, "wood2", [] { return pg::wood(2); }},
    Picture{200, "wood3", [] { return pg::wood(3); }},
    Picture{201, "forma3", [] { return pg::shapeIcon(3); }},
    Picture{202, "forma2", [] { return pg::shapeIcon(2); }},
    Picture{203, "forma1", [] { return pg::shapeIcon(1); }},
};

// A false return means the write failed; main turns it into exit code 1.
bool savePng(const QImage &img, const QString &path)
{
    // Quality 0 asks Qt's PNG writer for maximum compression.
    return img.save(path, "PNG", 0);
}

// Small pictures are enlarged by a whole factor without smoothing so their
// pixels stay inspectable; textures are reduced smoothly.
QImage thumbnail(const QImage &img, int box)
{
    // Pictures at most half the box in both sides get the largest whole factor that still fits,
    // using nearest-neighbour scaling. A 28 x 28 flag in a 128 box gets k = 4 (112 x 112), a 40 x
    // 20 icon gets k = min(3, 6) = 3 (120 x 60), and the 64-pixel app icon gets k = 2.
    if (img.width() <= box / 2 && img.height() <= box / 2) {
        const int k = std::max(1, std::min(box / img.width(), box / img.height()));
        return img.scaled(img.size() * k, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    // The 256-pixel textures are reduced smoothly to 128 x 128. Pictures between half the box and
    // the full box, such as the 128-pixel placeholder, are returned unchanged.
    if (img.width() > box || img.height() > box)
        return img.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

QImage contactSheet(const std::vector<QImage> &images)
{
    // Seven columns of 148 x 172 cells. For the 35 pictures that makes 5 rows and a sheet of
    // 7*148+20 = 1056 by 5*172+20 = 880 pixels.
    constexpr int cols = 7, box = 128, cellW = 148, cellH = 172, margin = 10;
    // Rounds up, so a partly filled last row still gets a row.
    const int rows = int((images.size() + cols - 1) / cols);
    QImage sheet(cols * cellW + 2 * margin, rows * cellH + 2 * margin, QImage::Format_RGB32);
    sheet.fill(QColor(236, 236, 236));

    QPainter p(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(10);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int cx = margin + int(i % cols) * cellW, cy = margin + int(i / cols) * cellH;
        // The 128-pixel frame is centred across the cell, 4 pixels below its top. The thumbnail is
        // centred inside the frame.
        const QRect frame(cx + (cellW - box) / 2, cy + 4, box, box);
        const QImage t = thumbnail(images[i], box);
        const QRect area(frame.x() + (box - t.width()) / 2, frame.y() + (box - t.height()) / 2, t.width(), t.height());
        p.fillRect(frame, Qt::white);
        // Checkerboard under the picture shows which parts are transparent.
        for (int y = 0; y < area.height(); y += 8)
            for (int x = 0; x < area.width(); x += 8)
                p.fillRect(QRect(area.x() + x, area.y() + y, 8, 8).intersected(area),
                           ((x + y) / 8) % 2 ? QColor(205, 205, 205) : QColor(245, 245, 245));
        // Drawn over the checkerboard, which shows through wherever the picture is transparent.
        p.drawImage(area.topLeft(), t);
        p.setPen(QColor(150, 150, 150));
        // With a one-pixel aliased pen, shrinking the left and top edges by one puts the border
        // one pixel outside the frame on all four sides.
        p.drawRect(frame.adjusted(-1, -1, 0, 0));
        p.setPen(Qt::black);
        p.setFont(font);
        // The label comes from kPictures at the same index as the image, so images must not hold
        // more entries than kPictures.
        const QString name = QStringLiteral("%1 %2").arg(kPictures[i].number).arg(QLatin1String(kPictures[i].name));
        p.drawText(QRect(cx, frame.bottom() + 4, cellW, 16), Qt::AlignHCenter | Qt::AlignTop, name);
        p.setPen(QColor(90, 90, 90));
        p.setFont(small);
        // Reports the picture's real size, not the thumbnail's.
        const QString size = QStringLiteral("%1 x %2").arg(images[i].width()).arg(images[i].height());
        p.drawText(QRect(cx, frame.bottom() + 20, cellW, 14), Qt::AlignHCenter | Qt::AlignTop, size);
    }
    p.end();
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so the tool runs without a display. A value the user has
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is created before the argument check because fonts and text drawing need a
    // QGuiApplication. Exit code 2 means bad usage; 1 means a file could not be created or
    // written.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: picturegen <output-folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parent folders, and succeeds if the folder already exists.
    if (!QDir().mkpath(out.absolutePath())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    std::vector<QImage> images;
    // The first write that fails stops the run. Files written before it stay on disk.
    for (const Picture &pic : kPictures) {
        images.push_back(pic.draw());
        const QString path = out.filePath(QStringLiteral("%1.png").arg(pic.number));
        if (!savePng(images.back(), path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    // The sheet goes in the parent of the output folder. cleanPath removes the ".." from the path
    // shown in messages.
    const QString sheetPath = QDir::cleanPath(out.absoluteFilePath(QStringLiteral("../contact-sheet.png")));
    if (!savePng(contactSheet(images), sheetPath)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(sheetPath));
        return 1;
    }
    return 0;
}
