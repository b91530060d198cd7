// A company with the quotation tables, its currency, series and general
// parameters, a customer with visits, the article and order tables, and the
// quotation data module on the company connection.
#pragma once

#include <support/datos/ModuloFixture.h>

#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <quotations/Oclimodu.h>

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace qvn::test {

// The window as a person sees it, into the folder QVN_CAPTURAS names (nothing without it).
inline void Captura(QWidget *Ventana, const char *Nombre)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    // An unset variable and an empty one both read as an empty string, so either one turns
    // captures off and the window is never shown.
    if (carpeta.isEmpty())
        return;
    // The window must be shown and its pending events processed before the grab, so that layout
    // and painting are up to date in the image. Nothing here creates the folder, so it has to
    // exist already.
    Ventana->show();
    QApplication::processEvents();
    Ventana->grab().save(QDir(carpeta).filePath(QString::fromLatin1(Nombre) + QStringLiteral(".png")));
}

class OfertasFixture : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // A failed assertion leaves SetUp at once, with ofertas still null; GoogleTest then skips
        // the test body but still runs TearDown.
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("PARAFACT"),
                              QStringLiteral("MONEDA"), QStringLiteral("SERIE"), QStringLiteral("CLIENTE"),
                              QStringLiteral("ARTICULO"), QStringLiteral("OFERTA"), QStringLiteral("LOFERTA"),
                              QStringLiteral("PARAOCLI"), QStringLiteral("MOTDENOF"), QStringLiteral("VISITA"),
                              QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("PARAPEDI")}));
        // CodigoMonedaBase 1 is the EURO row inserted next, whose Cambio is 1; currency 2 gives
        // tests a rate other than 1.
        Empresa("INSERT INTO PARAGENE (IdRegistro, DtosCascadaVenta, IncluirPortesEnDtosVenta, "
                "IVARgoFinanciacionVenta, TipoCambioInvertido, CodigoMonedaBase, RangoOfertasWebDesde, "
                "RangoOfertasWebHasta) VALUES (1, 'SI', 'NO', 'NO', 'NO', 1, 0, 0)");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES "
                "(1, 'EURO', 'EUR', 1, 2), (2, 'DOLAR', 'USD', 1.1, 2)");
        Empresa("INSERT INTO PARAOCLI (IdRegistro, Series, TipoPrecio, Beneficio) VALUES (1, 'NO', '', 0)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, CIF, DtoComercial, DtoPPago, CodigoFPago, "
                "CodigoMoneda, TipoPortes) VALUES (1, 'Cliente Uno', 'Cliente Uno S.L.', 'B12345678', 10, 0, 1, 1, "
                "'')");
        Modulo();
        // Built last, so the tables and their parameter rows are already in place when the
        // constructor runs.
        ofertas = new TMDOfertas(&dueno);
    }
    void TearDown() override
    {
        // The clock is reset here so that a time set by one test does not carry over into the
        // next.
        Clock::Reset();
        ModuloFixture::TearDown();
    }

    // A quotation of customer 1 in euros; Asignaciones (an UPDATE's SET list) changes its header.
    void Oferta(int Numero, const QString &Asignaciones = {})
    {
        Empresa("INSERT INTO OFERTA (NumeroOferta, CodigoCliente, CodigoMoneda, Cambio, EstadoGlobal, FechaOferta, "
                "NumeroOfertaOrigen) VALUES (?, 1, 1, 1, 'Ofertada', '2024-05-06', 0)",
                {Numero});
        // Asignaciones is joined into the SQL as it stands, so text values need their own quotes.
        // For example, "CodigoMoneda = 2, Cambio = 1.1" moves the quotation to dollars; both
        // columns are needed, because the insert has fixed the rate at 1.
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE OFERTA SET ") + Asignaciones + QStringLiteral(" WHERE NumeroOferta = ?"),
                    {Numero});
    }
    // Adds one line to quotation Numero. Importe is stored as given and not worked out from
    // Cantidad: "3" and "10" store an amount of 10, not 30.
    void Linea(int Numero, int Linea, const QString &Estado = QStringLiteral("Ofertada"), const char *Cantidad = "1",
               const char *Importe = "0", const char *IVA = "21", const QString &Articulo = {})
    {
        Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoArticulo, Cantidad, Importe, PorcentajeIVA, "
                "PorcentajeRgo, Estado) VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
                {Numero, Linea, Articulo, QString::fromLatin1(Cantidad), QString::fromLatin1(Importe),
                 QString::fromLatin1(IVA), Estado});
    }
    // Reads a single value back as text; a null result comes out as an empty string, so a
    // comparison with "" cannot tell the two apart.
    QString Texto(const QString &Sentencia, const QVariantList &Valores = {})
    {
        return EscalarEmpresa(Sentencia, Valores).toString();
    }

    TMDOfertas *ofertas = nullptr;
};

} // namespace qvn::test
