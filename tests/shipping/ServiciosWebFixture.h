// The carriers' data module over a company with the tables it reads: the
// company's own data, countries (FR with its ISO code, XX without), the
// euro, customer 1 in France with two e-mail addresses, carrier 1 in
// TRANSPRT (its configuration set by each test) and delivery note 1 of
// customer 1 with carrier 1, 12.5 kg in 2 packages. Label jobs go to a
// recording print system, the module's pauses are recorded, its log goes to
// a folder of the test.
#pragma once

#include <support/ImprimirQString.h>
#include <support/ServidorTransportistasPrueba.h>
#include <support/TempFolder.h>
#include <support/datos/ModuloFixture.h>

#include <genew/data/ParametrosAplicacion.h>
#include <platform/report/PrintSystem.h>
#include <sales/MDFacturacion.h>
#include <shipping/MDServiciosWeb.h>

#include <QCoreApplication>

namespace qvn::test {

// Gives carrier web-service tests a small company database and a module whose pauses, print jobs
// and log files can be inspected afterwards. SetUp writes the rows first and creates the data
// modules once they are in place. A test then stores the carrier's settings with Configuracion,
// calls servicios, and reads the outcome back through Columna, Etiquetas, esperas, impresoras and
// the log folder. TearDown undoes the set-up from the end backwards, finishing with the base
// fixture.
class ServiciosWebFixture : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ParametrosAplicacion.DirectorioTemporal = temporal.Path() + u'/';
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAFACT"), QStringLiteral("PARAGENE"), QStringLiteral("SERIE"),
                                      QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("CLIENTE"),
                                      QStringLiteral("DIRCCION"), QStringLiteral("ARTICULO"), QStringLiteral("MONEDA"),
                                      QStringLiteral("PAIS"), QStringLiteral("BLOBTAB"), QStringLiteral("LPACKING")}));
        ArchivoINIPropio();
        Empresa(QStringLiteral("CREATE TABLE TRANSPRT (Codigo INTEGER PRIMARY KEY, CfgServicioWeb TEXT)"));
        // Both rows must exist beforehand because Configuracion only updates: a code other than 1
        // or 2 would match nothing and raise no SQL error.
        Empresa(QStringLiteral("INSERT INTO TRANSPRT (Codigo, CfgServicioWeb) VALUES (1, ''), (2, '')"));
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES (1, 'Euro', "
                               "'EUR', 2)"));
        // The name carries angle brackets and an ampersand so that a test can see how a request
        // treats XML's special characters.
        Empresa(QStringLiteral(
            "INSERT INTO PARAGENE (IdRegistro, CIF, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, "
            "Telefono, PersonaContacto, DirecCorreoElectronico, CodigoMonedaBase) VALUES (1, 'B12345678', "
            "'Empresa <Uno> & Cia', 'Calle Mayor 1', '48001', 'Bilbao', 'Bizkaia', '944000000', 'Ana', "
            "'envios@empresa.es;otra@empresa.es', 1)"));
        Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('FR', 'Francia', 'FR'), "
                               "('XX', 'Sin ISO', '')"));
        Empresa(QStringLiteral(
            "INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, CodigoPais, CIF, "
            "Telefono, PersonaContacto, DirecCorreoElectronico, Origen) VALUES (1, 'Cliente Uno', 'A <B> & C', "
            "'Rue 1', '75001', 'Paris', 'FR', 'FR123', '0033 1', 'Jean', 'a@x.es;b@y.es', 'Extranjero')"));
        // The transport date is one day after the note's own date, so the date in a request shows
        // which of the two was used.
        Empresa(QStringLiteral(
            "INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda, Cambio, CodigoTransporte, "
            "PesoBruto, NumeroBultos, FechaTransporte, HoraTransporte, TipoPortes, Incoterms) VALUES (1, "
            "'2026-07-01T00:00:00', 1, 1, 1, 1, 12.5, 2, '2026-07-02T00:00:00', '1899-12-30T10:30:00', 'Pagados', "
            "'FCA (Barcelona)')"));
        Modulo();
        facturacion = std::make_unique<TMDFacturacion>();
        servicios = std::make_unique<TMDServiciosWeb>();
        // The hook notes the milliseconds and returns at once, so pauses can be checked without
        // waiting for them.
        servicios->Esperar = [this](int Milisegundos) { esperas << Milisegundos; };
        TMDServiciosWeb::CarpetaLog() = logs.Path();
        SetPrintSystem(&impresoras);
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture, so its pointer must be withdrawn before the
        // fixture is destroyed.
        SetPrintSystem(nullptr);
        servicios.reset();
        facturacion.reset();
        ModuloFixture::TearDown();
    }

    // The token, shipment, label and cancellation addresses of a REST carrier at the peer.
    static QString DireccionesREST(const ServidorTransportistasPrueba &Servidor)
    {
        // Each address, the last one included, ends in CRLF, so a test can append further settings
        // directly.
        return QStringLiteral("URLAutenticacion=") + Servidor.Url(QStringLiteral("/token")) +
               QStringLiteral("\r\nURLEnvios=") + Servidor.Url(QStringLiteral("/envios")) +
               QStringLiteral("\r\nURLEtiquetas=") + Servidor.Url(QStringLiteral("/etiquetas")) +
               QStringLiteral("\r\nURLCancelarEnvios=") + Servidor.Url(QStringLiteral("/cancelar")) +
               QStringLiteral("\r\n");
    }
    // The text is bound as a parameter, so quotes and line breaks in it need no escaping.
    void Configuracion(int Transportista, const QString &Cfg)
    {
        Empresa(QStringLiteral("UPDATE TRANSPRT SET CfgServicioWeb = ? WHERE Codigo = ?"), {Cfg, Transportista});
    }
    // An SQL identifier cannot be bound, so the column name is joined into the statement and must
    // be a real column of ALBARAN; only the note number is a parameter.
    QString Columna(const QString &Columna, int Albaran = 1)
    {
        return EscalarEmpresa(QStringLiteral("SELECT ") + Columna +
                                  QStringLiteral(" FROM ALBARAN WHERE NumeroAlbaran = ?"),
                              {Albaran})
            .toString();
    }
    // The key is compared as text, so note 1 is looked up as '1'.
    int Etiquetas(int Albaran = 1)
    {
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB WHERE NombreTabla = 'ALBARAN' AND "
                                             "ClaveTabla = ?"),
                              {QString::number(Albaran)})
            .toInt();
    }

    TempFolder temporal, logs;
    TRecordingPrintSystem impresoras;
    QList<int> esperas;
    std::unique_ptr<TMDFacturacion> facturacion;
    std::unique_ptr<TMDServiciosWeb> servicios;
};

} // namespace qvn::test
