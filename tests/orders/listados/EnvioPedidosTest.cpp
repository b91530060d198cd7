// E-mailing orders: which customers a bulk run takes, the options of one
// sending, and orders sent as PDFs of their confirmation through the
// loopback SMTP peer, a refused one reported without stopping the run and
// no document left behind in the temporary folder.
#include "ListadosPedidosFixture.h"

#include <genew/data/ParametrosAplicacion.h>
#include <genew/shell/EnvioCorreo.h>
#include <orders/ParametrosConfirmacion.h>
#include <orders/listados/Pedilpee.h>
#include <orders/listados/RegistroListadosPedidos.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/StdCtrls.h>
#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QDir>
#include <QJsonArray>

using namespace qvn;
using namespace qvn::test;

TEST(TipoEmisionPedido, EachValueUnderEachBox)
{
    // An empty value counts as paper, and case matters: "E-Mail" is taken under the e-mail box,
    // while "e-mail" matches neither box.
    struct Caso
    {
        const char *Valor;
        bool Papel;
        bool Correo;
    };
    // Taken under the paper box, under the e-mail box.
    const Caso casos[] = {
        {"", true, false},     {"Normal", true, false},      {"Papel", true, false},   {"E-Mail", false, true},
        {"Ambas", true, true}, {"Papel+E-Mail", true, true}, {"e-mail", false, false},
    };
    for (const Caso &c : casos) {
        const QString valor = QString::fromLatin1(c.Valor);
        EXPECT_EQ(AceptaTipoEmisionPedido(valor, true, false), c.Papel) << c.Valor;
        EXPECT_EQ(AceptaTipoEmisionPedido(valor, false, true), c.Correo) << c.Valor;
        // With both boxes ticked the expected result is the union of the two columns, so "Ambas"
        // and "E-Mail" pass but "e-mail" still fails; with none ticked no value passes.
        EXPECT_EQ(AceptaTipoEmisionPedido(valor, true, true), c.Papel || c.Correo) << c.Valor;
        EXPECT_FALSE(AceptaTipoEmisionPedido(valor, false, false)) << c.Valor;
    }
}

TEST(OpcionesEnvioPedido, FormatTypeAndMode)
{
    // Options are parted by commas, either as name=value or as a bare word; a value may hold
    // spaces and a hyphen, as "Pedido E-Mail" does.
    const TOpcionesEnvioPedido masivo =
        LeerOpcionesEnvioPedido(QStringLiteral("CodigoImpreso=7,TipoDocumento=Pedido E-Mail,SinDialogo,Masivo"));
    EXPECT_EQ(masivo.CodigoImpreso, QStringLiteral("7"));
    EXPECT_EQ(masivo.TipoDocumento, QStringLiteral("Pedido E-Mail"));
    EXPECT_TRUE(masivo.Masivo);
    const TOpcionesEnvioPedido vacio = LeerOpcionesEnvioPedido({});
    EXPECT_EQ(vacio.CodigoImpreso, QString());
    EXPECT_EQ(vacio.TipoDocumento, QString());
    EXPECT_FALSE(vacio.Masivo);
}

namespace {

// Fixture that sends through a local SMTP peer and gives the program a temporary folder of its
// own, so leftovers can be listed. A test calls Peer() before it sends anything, then Abrir() if
// it needs the form.
class EnvioPedidos : public MenuPedidosFixture
{
protected:
    void SetUp() override
    {
        MenuPedidosFixture::SetUp();
        SetPrintSystem(&impresoras);
        ParametrosAplicacion.DirectorioTemporal = temporal.Path() + u'/';
        // With no WHERE this reaches every customer already in the table, so it has to run before
        // the insert below, or customer 2 would lose its own address and emission type.
        Empresa("UPDATE CLIENTE SET Idioma = 'ES', DirecCorreoElectronico = 'compras@oneil.es', Instrucciones = ?",
                {QStringLiteral("TipoEmisionPedido=E-Mail")});
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, Idioma, DirecCorreoElectronico, Instrucciones) VALUES "
                "(2, 'Dos', 'ES', 'rechazo@dos.es', 'TipoEmisionPedido=Ambas')");
        // The two templates differ in Modo and prefix: bulk runs pick P1, single sendings pick P2,
        // whose prefix tries to climb out of the folder. $NumeroDocumento$ gives way to the order
        // number, so order 10 gets the subject "Pedido 10".
        Empresa("INSERT INTO EMAILFMT (Codigo, Idioma, TipoDocumento, Modo, Formato, PrefijoDocumento, Asunto, "
                "Cuerpo) VALUES ('P1', 'ES', 'Pedido Cliente', 'Masivo', 'Texto', 'Pedido', "
                "'Pedido $NumeroDocumento$', 'Adjuntamos el pedido.'), ('P2', 'ES', 'Pedido Cliente', 'Normal', "
                "'Texto', '../Pedido', 'Pedido $NumeroDocumento$', 'Adjuntamos el pedido.')");
    }
    void TearDown() override
    {
        // The form goes while the peer and the print system are still in place; the print system
        // is then unset because it points at a member that dies with the fixture.
        form.reset();
        peer.reset();
        SetPrintSystem(nullptr);
        MenuPedidosFixture::TearDown();
    }
    // Starts a peer that refuses customer 2's address and directs the mail to its port. A second
    // call replaces the peer, leaving earlier references dangling. EXPECT is used because ASSERT
    // cannot return from a function that gives back a value.
    ServidorSMTPPrueba &Peer()
    {
        ServidorSMTPPrueba::Opciones o;
        o.Rechazar = QStringLiteral("rechazo@dos.es");
        peer = std::make_unique<ServidorSMTPPrueba>();
        EXPECT_TRUE(peer->Iniciar(o, registro.Path()));
        CorreoPorSMTP(peer->Puerto());
        return *peer;
    }
    // Each call destroys the previous form, so a reference from an earlier call must not be used
    // afterwards.
    TfPEDILPEE &Abrir()
    {
        form.reset(TForm::Create<TfPEDILPEE>(nullptr));
        return *form;
    }
    // Messages count from 1. Peer() must have been called, since the pointer is dereferenced
    // unchecked.
    QString TextoAdjunto(int Mensaje, QString &Nombre) { return test::TextoAdjunto(*peer, Mensaje, registro, Nombre); }
    QStringList ArchivosTemporales() const { return QDir(temporal.Path()).entryList(QDir::Files); }

    TRecordingPrintSystem impresoras;
    TempFolder temporal;
    TempFolder registro;
    std::unique_ptr<ServidorSMTPPrueba> peer;
    std::unique_ptr<TfPEDILPEE> form;
};

} // namespace

TEST_F(EnvioPedidos, ARangeSendsItsOrdersByNumberAsPdfs)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ServidorSMTPPrueba &servidor = Peer();
    // For the range 5 to 20 these tell numeric from text order: as numbers only 10 fits, whereas
    // as text "10" sorts before "5" and would be left out.
    for (int numero : {3, 10, 100})
        PedidoCompleto(numero);
    TfPEDILPEE &f = Abrir();
    EXPECT_EQ(f.FormatoElegido(), QStringLiteral("PE")) << "the e-mail formats first";
    f.DesdePedido->SetText(QStringLiteral("5"));
    f.HastaPedido->SetText(QStringLiteral("20"));
    f.pbEnviarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    ASSERT_EQ(servidor.Mensajes(), 1) << "10 only: the numbers compare as numbers";
    EXPECT_EQ(servidor.Sobre(1)[QStringLiteral("para")].toArray(), QJsonArray({QStringLiteral("compras@oneil.es")}));
    EXPECT_EQ(servidor.Leido(1)[QStringLiteral("subject")].toString(), QStringLiteral("Pedido 10"));
    QString nombre;
    const QString texto = TextoAdjunto(1, nombre);
    EXPECT_EQ(nombre, QStringLiteral("Pedido_10.pdf"));
    for (const char *esperado : {"10", "O'NEIL", "D'OR", "108,90"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_EQ(ArchivosTemporales(), QStringList()) << "nothing left behind";
    EXPECT_FALSE(f.EstaEnviando());
}

TEST_F(EnvioPedidos, ARefusedMailIsReportedAndTheRunGoesOn)
{
    ServidorSMTPPrueba &servidor = Peer();
    PedidoCompleto(10);
    PedidoCompleto(11);
    PedidoCompleto(12);
    // Puts the refused address in the middle of the run, so the arrival of 12 proves that sending
    // continued after the failure at 11.
    Empresa("UPDATE PEDIDO SET CodigoCliente = 2 WHERE NumeroRegistro = 11");
    TfPEDILPEE &f = Abrir();
    f.pbEnviarClick(nullptr);
    // The refused mail is not counted, so order 12 is message 2.
    ASSERT_EQ(servidor.Mensajes(), 2);
    EXPECT_TRUE(servidor.Leido(1)[QStringLiteral("subject")].toString().endsWith(u"10"));
    EXPECT_TRUE(servidor.Leido(2)[QStringLiteral("subject")].toString().endsWith(u"12"));
    const QStringList textos = mensajes.Textos();
    ASSERT_EQ(textos.size(), 2) << textos.join(u'|').toStdString();
    EXPECT_TRUE(textos[0].startsWith(u"Error en el envío SMTP")) << "the reason first: " << textos[0].toStdString();
    EXPECT_EQ(textos[1], QStringLiteral("¡Se ha producido un error al intentar enviar el pedido 11!"));
    EXPECT_EQ(ArchivosTemporales(), QStringList());

    // One order on its own: false, and still nothing left behind.
    mensajes.Mostrados.clear();
    ASSERT_TRUE(MDPedidos);
    // Empty options leave Masivo false, so this takes the single-sending template, P2.
    EXPECT_FALSE(MDPedidos->EnviarPedidoPorEMail(11, {}));
    EXPECT_EQ(ArchivosTemporales(), QStringList());
    // The template's prefix names a file in the folder, never a path.
    EXPECT_TRUE(MDPedidos->EnviarPedidoPorEMail(10, {}));
    QString nombre;
    // The bulk run left two messages and the refused one added none, so this is the third.
    TextoAdjunto(3, nombre);
    // The slash of "../Pedido" becomes an underscore, then "_10.pdf" follows.
    EXPECT_EQ(nombre, QStringLiteral(".._Pedido_10.pdf"));
    EXPECT_EQ(ArchivosTemporales(), QStringList());
    EXPECT_FALSE(QFile::exists(temporal.File(QStringLiteral("../Pedido_10.pdf"))));
}

TEST_F(EnvioPedidos, WrongRangesOrNoEmissionSendNothing)
{
    ServidorSMTPPrueba &servidor = Peer();
    PedidoCompleto(10);
    // Each case spoils one field of a fresh form and names the single notice expected.
    struct Caso
    {
        std::function<void(TfPEDILPEE &)> Preparar;
        QString Aviso;
    };
    const Caso casos[] = {
        {[](TfPEDILPEE &f) { f.EmisionEMail->SetChecked(false); },
         QStringLiteral("¡Debe especificar algún Tipo de Emisión!")},
        {[](TfPEDILPEE &f) { f.HastaPedido->SetText(QStringLiteral("20 OR 1=1")); },
         QStringLiteral("¡El valor de Hasta Pedido es incorrecto! Repita por favor.")},
        {[](TfPEDILPEE &f) { f.DesdeResponsableCuenta->SetText(QStringLiteral("x")); },
         QStringLiteral("¡El valor de Desde Responsable de Cuenta es incorrecto! Repita por favor.")},
        {[](TfPEDILPEE &f) { f.DesdeFecha->SetText(QStringLiteral("32/01/2024")); },
         QStringLiteral("¡La fecha de Desde Fecha es incorrecta! Repita por favor.")},
    };
    for (const Caso &c : casos) {
        mensajes.Mostrados.clear();
        // A new form per case keeps one case's bad value from reaching the next.
        TfPEDILPEE &f = Abrir();
        c.Preparar(f);
        f.pbEnviarClick(nullptr);
        // Comparing the whole list also proves that no second notice follows the first.
        EXPECT_EQ(mensajes.Textos(), QStringList{c.Aviso});
    }
    EXPECT_EQ(servidor.Mensajes(), 0);
    // Paper customers only: customer 1 is an e-mail one.
    TfPEDILPEE &f = Abrir();
    // The form is valid this time, but customer 1's "E-Mail" is not taken under the paper box
    // alone, so order 10 is passed over.
    f.EmisionNormal->SetChecked(true);
    f.EmisionEMail->SetChecked(false);
    f.pbEnviarClick(nullptr);
    EXPECT_EQ(servidor.Mensajes(), 0);
}
