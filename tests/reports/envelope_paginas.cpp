// Draws the banded payslip pages of the three test employees as PNG files, to be looked at
// (not a test: nothing is compared, and ctest does not run it).
//   envelope_paginas FOLDER   writes FOLDER/envelope_1.png, envelope_2.png, ...
#include "envelopebandasfixture.h"
#include "platform/desktopapp.h"
#include "reports/envelopelayout.h"

#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {
QString g_pasta;
}

TEST_F(EnvelopeBandasTest, PagesAsTheyLook)
{
    const auto paginas = PaginasEnvelope(tres());
    for (size_t i = 0; i < paginas.size(); ++i) {
        QImage img(794 * 2, 1123 * 2, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        bandas::pintaPagina(p, QRectF(0, 0, img.width(), img.height()), paginas[i]);
        p.end();
        const QString arquivo = QString("%1/envelope_%2.png").arg(g_pasta).arg(i + 1);
        EXPECT_TRUE(img.save(arquivo)) << arquivo.toStdString();
        std::printf("%s\n", qPrintable(arquivo));
    }
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    g_pasta = QString::fromLocal8Bit(argv[1]);
    return RUN_ALL_TESTS();
}
