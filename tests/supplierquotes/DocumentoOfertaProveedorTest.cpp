// The offer document: the printed line's description composed by the
// parameters (with the control range when asked), the supplier's print
// format by resolution and by mail; and the offer mailed to its supplier as
// the PDF of its document through the loopback SMTP server.
#include "OfProveedorFixture.h"

#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/datos/CorreoPrueba.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/report/PrintSystem.h>
#include <sales/RegistroVentas.h>
#include <supplierquotes/DocumentoOfertaProveedor.h>
#include <supplierquotes/RegistroOfProveedor.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// SetUp stores one offer, and Descripciones turns it into the temporary header and line tables
// under a given composition. The tables stay filled after it returns, so a test can go on to read
// other fields from them.
class DocumentoOfertaProveedorTest : public OfProveedorFixture
{
protected:
    void SetUp() override
    {
        OfProveedorFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("FPAGO"), QStringLiteral("TRANSPRT"), QStringLiteral("RESPDOC")}));
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoGama, CodigoAlternativo) VALUES ('A-001', 'Tubo', "
                "'GC-7', 'ALT-1'), ('B', 'Brida', '', '')");
        Oferta(1);
        LineaOferta(1, 1);
        LineaOferta(1, 2);
        LineaOferta(1, 3);
        Empresa("UPDATE LOFERTAP SET DescripcionAmpliada = '' WHERE Linea = 2");
        Empresa("UPDATE LOFERTAP SET CodigoArticulo = '', Descripcion = 'Portes', DescripcionAmpliada = '' WHERE "
                "Linea = 3");
        // Both tables are given dueno as their owner, so the fixture holds plain pointers and
        // deletes nothing itself.
        temporal = new TQVNTable(&dueno);
        ltemporal = new TQVNTable(&dueno);
    }
    // Composicion names the parts to print, joined by a plus sign. It is written to the
    // parameters, the document is filled from the stored offer, and the line texts are returned in
    // table order.
    QStringList Descripciones(const char *Composicion)
    {
        Empresa("UPDATE PARAOPRO SET CfgDescripcionOferta = ?", {QString::fromLatin1(Composicion)});
        // The parameter was changed by SQL behind the open table, so without this the document
        // could still compose with the former value.
        ofertas->Parametros->Refresh();
        // The tables are created again on each call: a test calls this three times and expects
        // three lines each time.
        EXPECT_TRUE(CreacionTablaOK(*temporal, EstructuraCabeceraOfertaProveedor(), SesionAplicacion.CodigoUsuario));
        EXPECT_TRUE(CreacionTablaOK(*ltemporal, EstructuraLineasOfertaProveedor(), SesionAplicacion.CodigoUsuario));
        TDocumentoOfertaProveedor documento(*temporal, *ltemporal, false);
        TSeleccionOfertasProveedor Seleccion;
        Seleccion.DesdeFecha = QStringLiteral("01/01/2026");
        Seleccion.HastaFecha = QStringLiteral("31/12/2026");
        EXPECT_EQ(documento.RellenarOfertas(documento.SeleccionarOfertas(Seleccion)), 1);
        QStringList d;
        for (ltemporal->First(); !ltemporal->Eof(); ltemporal->Next())
            d << ltemporal->FieldByName(QStringLiteral("Descripcion"))->AsString();
        return d;
    }

    TQVNTable *temporal = nullptr;
    TQVNTable *ltemporal = nullptr;
};

TEST_F(DocumentoOfertaProveedorTest, TheLineTextFollowsItsComposition)
{
    EXPECT_EQ(Descripciones(""),
              (QStringList{QStringLiteral("Tubo\r\nTubo de acero"), QStringLiteral("Tubo"), QStringLiteral("Portes")}));
    EXPECT_EQ(Descripciones("DescripcionAmpliada"),
              (QStringList{QStringLiteral("Tubo de acero"), QStringLiteral("Tubo"), QStringLiteral("Portes")}));
    EXPECT_EQ(Descripciones("Descripcion+GamaControl"),
              (QStringList{QStringLiteral("Tubo\r\nDocumentación Aplicable: GC-7"),
                           QStringLiteral("Tubo\r\nDocumentación Aplicable: GC-7"), QStringLiteral("Portes")}));
    // The header carries the offer's totals; the line the article's own code for want of the supplier's.
    EXPECT_EQ(temporal->FieldByName(QStringLiteral("TotalOferta"))->AsBCD().Rescaled(2).ToString(), "181.50");
    // The loop in Descripciones left the table past its last line.
    ltemporal->First();
    EXPECT_EQ(ltemporal->FieldByName(QStringLiteral("CodigoAlternativo2"))->AsString(), "ALT-1");
}

TEST_F(DocumentoOfertaProveedorTest, TheSuppliersFormatByResolutionAndMail)
{
    // The name looked up is the base name, then EMail for mail, then the resolution: an accepted
    // offer by mail reads ImpresoOfertaProveedorEMailAceptada and gives OEA. A name missing from
    // the instructions gives an empty code, with no fall-back to a plainer name, as for mail
    // without a resolution and for Denegada.
    const QString instrucciones = QStringLiteral("ImpresoOfertaProveedor=OP\r\nImpresoOfertaProveedorAceptada=OPA\r\n"
                                                 "ImpresoOfertaProveedorEMailAceptada=OEA");
    struct Caso
    {
        const char *Resolucion;
        bool Correo;
        const char *Formato;
    } Casos[] = {{"", false, "OP"},
                 {"Aceptada", false, "OPA"},
                 {"", true, ""},
                 {"Aceptada", true, "OEA"},
                 {"Denegada", false, ""}};
    for (const Caso &C : Casos)
        EXPECT_EQ(TDocumentoOfertaProveedor::CodigoImpresoProveedor(instrucciones,
                                                                    QStringLiteral("ImpresoOfertaProveedor"),
                                                                    QString::fromLatin1(C.Resolucion), C.Correo),
                  QString::fromLatin1(C.Formato))
            << C.Resolucion << C.Correo;
}

// A send starts from a document number: the supplier row gives the address, the IMPRESO row the
// layout of the PDF, and the EMAILFMT row the subject and body. The two format rows share a
// TipoDocumento, so a change to one has to be made in the other. The loopback SMTP server receives
// the message.
class EnvioOfertaProveedor : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarModulosOfProveedor();
    }
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function alone; the macro makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("OFERTAP"), QStringLiteral("LOFERTAP"), QStringLiteral("PARAOPRO"),
                                QStringLiteral("PROVEEDR"), QStringLiteral("ARTICULO"), QStringLiteral("MONEDA"),
                                QStringLiteral("IMPRESO"), QStringLiteral("EMAILFMT"), QStringLiteral("FPAGO"),
                                QStringLiteral("TRANSPRT"), QStringLiteral("RESPDOC")}));
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, Idioma, DirecCorreoElectronico) VALUES (1, 'Hierros del "
                "Norte', 'ES', 'ventas@hierros.es')");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (1, 'EURO', 'EUR', 1, "
                "2)");
        Empresa("INSERT INTO OFERTAP (NumeroOferta, Fecha, CodigoProveedor, Nombre, CodigoMoneda, Cambio, "
                "EstadoGlobal) VALUES (120001, '2026-12-01', 1, 'Hierros del Norte', 1, 1, 'Ofertada')");
        Empresa("INSERT INTO LOFERTAP (NumeroOferta, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
                "PorcentajeIVA, Estado) VALUES (120001, 1, 'A-001', 'Tubo', 20, 4.8, 96, 21, 'Ofertada')");
        Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES ('OP', "
                "'Oferta proveedor', 'Oferta Proveedor', 'Grafico', 'A4', ?)",
                {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroOferta\r\nCamp=10;20;0;Nombre\r\n"
                                "Camp=10;30;0;TotalOferta;;#,##0.00\r\n[LINEAS]\r\nCamp=10;40;0;Descripcion")});
        Empresa("INSERT INTO EMAILFMT (Codigo, Idioma, TipoDocumento, Modo, Formato, PrefijoDocumento, Asunto, "
                "Cuerpo) VALUES ('P1', 'ES', 'Oferta Proveedor', 'Normal', 'Texto', '', 'Nuestra oferta "
                "$NumeroDocumento$', 'Adjuntamos la oferta.')");
        // The print system is handed over by pointer to a member of this fixture, so TearDown has
        // to take it back before that member is destroyed.
        SetPrintSystem(&impresoras);
        ParametrosAplicacion.DirectorioTemporal = carpeta.Path() + u'/';
        // Messages shown up to here are dropped, so the empty list the tests expect speaks for the
        // send alone.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        peer.reset();
        SetPrintSystem(nullptr);
        NegocioFixture::TearDown();
    }

    TRecordingPrintSystem impresoras;
    TempFolder carpeta;
    TempFolder registro;
    std::unique_ptr<ServidorSMTPPrueba> peer;
};

TEST_F(EnvioOfertaProveedor, TheOfferGoesToItsSupplierAsThePdfOfItsDocument)
{
    // The PDF can be checked for its words only as extracted text, so a missing pdftotext fails
    // the test here, before a mail is sent.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    peer = std::make_unique<ServidorSMTPPrueba>();
    ASSERT_TRUE(peer->Iniciar({}, registro.Path()));
    // The port is asked from the running peer, so the mail setup has to come after Iniciar.
    CorreoPorSMTP(peer->Puerto());
    ASSERT_NE(MDOfProveedor, nullptr);
    EXPECT_TRUE(MDOfProveedor->EnviarOfertaPorEMail(120001));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    ASSERT_EQ(peer->Mensajes(), 1);
    EXPECT_EQ(peer->Leido(1)[QStringLiteral("subject")].toString(), QStringLiteral("Nuestra oferta 120001"));
    QString nombre;
    const QString texto = TextoAdjunto(*peer, 1, registro, nombre);
    EXPECT_EQ(nombre, QStringLiteral("Oferta_120001.pdf"));
    // The total is 20 x 4.8 = 96 plus 21 % VAT, 20.16. It prints as 116,16 with a decimal comma,
    // although its pattern in IMPRESO is written with a point.
    for (const char *esperado : {"120001", "Hierros del Norte", "116,16", "Tubo"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // The number of the mailed offer must not stay behind in the listing parameters, which outlive
    // the call.
    EXPECT_EQ(ParametrosListadoOfProveedor.NumeroOfertaDesde, 0);
}

TEST_F(EnvioOfertaProveedor, TheRequestGoesToItsSupplierAsThePdfOfItsDocument)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("SOLICTD"), QStringLiteral("LSOLICTD")}));
    Empresa("INSERT INTO SOLICTD (NumeroSolicitud, Fecha, CodigoProveedor, Nombre, PlazoEntrega, EstadoGlobal) "
            "VALUES (31, '2026-12-01', 1, 'Hierros del Norte', '15 días', 'Pendiente')");
    Empresa("INSERT INTO LSOLICTD (NumeroSolicitud, Linea, CodigoArticulo, Descripcion, Cantidad, Estado) VALUES "
            "(31, 1, 'A-001', 'Tubo', 20, 'Pendiente')");
    // This format and the mail format below belong to the request through their TipoDocumento. The
    // offer's rows from SetUp carry another type and must not be chosen, which the subject and the
    // attachment's name confirm.
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES ('SP', "
            "'Solicitud', 'Solicitud Oferta', 'Grafico', 'A4', ?)",
            {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroSolicitud\r\nCamp=10;20;0;PlazoEntrega\r\n[LINEAS]\r\n"
                            "Camp=10;40;0;Descripcion")});
    Empresa("INSERT INTO EMAILFMT (Codigo, Idioma, TipoDocumento, Modo, Formato, PrefijoDocumento, Asunto, Cuerpo) "
            "VALUES ('S1', 'ES', 'Solicitud Oferta', 'Normal', 'Texto', '', 'Solicitud $NumeroDocumento$', '')");
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    peer = std::make_unique<ServidorSMTPPrueba>();
    ASSERT_TRUE(peer->Iniciar({}, registro.Path()));
    CorreoPorSMTP(peer->Puerto());
    EXPECT_TRUE(MDOfProveedor->EnviarSolicitudPorEMail(31));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    ASSERT_EQ(peer->Mensajes(), 1);
    EXPECT_EQ(peer->Leido(1)[QStringLiteral("subject")].toString(), QStringLiteral("Solicitud 31"));
    QString nombre;
    const QString texto = TextoAdjunto(*peer, 1, registro, nombre);
    EXPECT_EQ(nombre, QStringLiteral("Solicitud_Oferta_31.pdf"));
    for (const char *esperado : {"31", "15 días", "Tubo"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_F(EnvioOfertaProveedor, ARefusedSendIsNotSent)
{
    ServidorSMTPPrueba::Opciones o;
    // This has to match the supplier's address inserted in SetUp; otherwise the server would
    // accept the message and the send would succeed.
    o.Rechazar = QStringLiteral("ventas@hierros.es");
    peer = std::make_unique<ServidorSMTPPrueba>();
    ASSERT_TRUE(peer->Iniciar(o, registro.Path()));
    CorreoPorSMTP(peer->Puerto());
    EXPECT_FALSE(MDOfProveedor->EnviarOfertaPorEMail(120001));
    EXPECT_EQ(peer->Mensajes(), 0);
    // SetUp stores no offer 999, and a missing offer is reported by false, just like a refused
    // send.
    EXPECT_FALSE(MDOfProveedor->EnviarOfertaPorEMail(999));
}

} // namespace
