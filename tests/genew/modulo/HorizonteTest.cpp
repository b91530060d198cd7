// The date ruler of a horizon, checked on the pixels of a drawn bitmap.
#include <genew/modulo/ModuloDatos.h>

#include <platform/os/Clock.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using qvn::TModuloDatos;

namespace {

qvn::TDateTime Fecha(int anio, int mes, int dia)
{
    return qvn::TDateTime::FromQDateTime(QDate(anio, mes, dia).startOfDay());
}

class Horizonte : public ::testing::Test
{
protected:
    void TearDown() override { qvn::Clock::Reset(); }

    QImage Dibujar(int ancho, qvn::TDateTime desde, qvn::TDateTime hasta, const QString &opciones) const
    {
        QImage imagen(ancho, 40, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        QPainter canvas(&imagen);
        TModuloDatos::DibujaDatosDiasCanvas(canvas, QRect(0, 0, ancho, 40), desde, hasta, opciones);
        return imagen;
    }
    static bool Rojizo(QRgb p) { return qRed(p) > 150 && qGreen(p) < 120 && qBlue(p) < 120; }
    static bool Tinta(QRgb p) { return p != qRgb(255, 255, 255); }
    // Pixels of the band of the day letters (rows 4 to 14) between two columns that are not white.
    static int TintaEnLetras(const QImage &imagen, int desde, int hasta, bool soloRojo)
    {
        int n = 0;
        for (int x = desde; x < hasta; ++x)
            for (int y = 4; y < 15; ++y)
                if (soloRojo ? Rojizo(imagen.pixel(x, y)) : Tinta(imagen.pixel(x, y)))
                    ++n;
        return n;
    }
};

} // namespace

TEST_F(Horizonte, DaysWeeksMonthsAndTodayLandWhereTheirDatesAre)
{
    // Monday 1 to Sunday 7 January 2024, 20 pixels a day.
    qvn::Clock::Set(QDateTime(QDate(2024, 1, 3), QTime(12, 0)));
    const QImage imagen = Dibujar(140, Fecha(2024, 1, 1), Fecha(2024, 1, 7), QStringLiteral("Dias Semanas Meses Hoy"));
    EXPECT_EQ(imagen.pixel(20, 20), qRgb(192, 192, 192)); // the day mark at the middle
    EXPECT_EQ(imagen.pixel(20, 30), qRgb(255, 255, 255)); // a mark, not a line
    EXPECT_EQ(imagen.pixel(0, 30), qRgb(128, 128, 128));  // the month line, drawn over the week line
    EXPECT_EQ(imagen.pixel(50, 30), qRgb(255, 0, 255));   // now: half past day 3
    EXPECT_EQ(imagen.pixel(50, 39), qRgb(255, 0, 255));
    EXPECT_GT(TintaEnLetras(imagen, 123, 140, true), 0); // "D" of Sunday in red
    EXPECT_EQ(TintaEnLetras(imagen, 23, 120, true), 0);  // the other days in grey
    EXPECT_GT(TintaEnLetras(imagen, 23, 38, false), 0);
}

TEST_F(Horizonte, TheOptionsLeaveOutMarksOrLabelsAndNarrowDaysHaveNoLetters)
{
    const QImage sinMarcas = Dibujar(140, Fecha(2024, 1, 1), Fecha(2024, 1, 7), QStringLiteral("Cabecera Dias"));
    EXPECT_EQ(sinMarcas.pixel(20, 20), qRgb(255, 255, 255));
    EXPECT_GT(TintaEnLetras(sinMarcas, 23, 38, false), 0);

    const QImage sinLetras = Dibujar(140, Fecha(2024, 1, 1), Fecha(2024, 1, 7), QStringLiteral("Linea Dias"));
    EXPECT_EQ(sinLetras.pixel(20, 20), qRgb(192, 192, 192));
    EXPECT_EQ(TintaEnLetras(sinLetras, 0, 140, false), 0);

    // 40 days in 140 pixels: 3.5 pixels a day, too narrow for letters.
    const QImage estrecho = Dibujar(140, Fecha(2024, 1, 1), Fecha(2024, 2, 9), QStringLiteral("Dias"));
    EXPECT_EQ(TintaEnLetras(estrecho, 0, 140, false), 0);
    EXPECT_EQ(estrecho.pixel(4, 20), qRgb(192, 192, 192)); // day 2 at 3.5 -> 4 (halves to even)
    EXPECT_EQ(estrecho.pixel(7, 20), qRgb(192, 192, 192));

    // One day across the whole width.
    const QImage unDia = Dibujar(140, Fecha(2024, 1, 7), Fecha(2024, 1, 7), QStringLiteral("Dias"));
    EXPECT_EQ(unDia.pixel(0, 20), qRgb(192, 192, 192));
    EXPECT_GT(TintaEnLetras(unDia, 3, 20, true), 0);
}
