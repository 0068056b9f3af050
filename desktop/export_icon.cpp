// Writes one image of the application icon as PNG, the format every desktop's icon theme reads:
// pelk-export-icon INPUT.xpm OUTPUT.png

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelk-export-icon INPUT.xpm OUTPUT.png\n");
        return 2;
    }
    const QImage image(QFile::decodeName(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "pelk-export-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString output = QFile::decodeName(argv[2]);
    if (!QDir().mkpath(QFileInfo(output).absolutePath()) || !image.save(output, "PNG")) {
        std::fprintf(stderr, "pelk-export-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
