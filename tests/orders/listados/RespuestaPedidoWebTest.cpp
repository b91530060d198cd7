// The reply to a web basket's sender through the loopback SMTP peer: the
// recipients of each origin with the copy instructions on one record or both,
// the prompts and what an empty answer does, the subjects and built-in body,
// a template's parts and placeholders, and the accepted basket's order
// confirmation attached as a PDF that is gone after the send.
#include "ListadosPedidosFixture.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/report/PrintSystem.h>
#include <support/ImprimirQString.h>

#include <QDir>
#include <QJsonArray>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks what MDPedidos->EnviarContestacionPedidoWebPorEMail sends by building the rows it reads,
// calling it, and then looking at the messages the peer received, the texts recorded in mensajes
// and the files left in the temporary folder. SetUp fills the company with agent 3, manager 5,
// their contacts and customers 1 and 2, and points the mail settings at the peer. The tests add
// baskets with Cesta and, where copies matter, write the records' instructions before the call.
// The peer numbers its messages from 1 through a whole test, so the expectations depend on the
// order of the sends.
class RespuestaPedidoWeb : public MenuPedidosFixture
{
protected:
    void SetUp() override
    {
        MenuPedidosFixture::SetUp();
        // The print system receives the address of a member, so TearDown has to put nullptr back
        // before the fixture is destroyed, or the global would point at a dead object.
        SetPrintSystem(&impresoras);
        // The separator is part of the setting. This is the same folder ArchivosTemporales lists,
        // which is how a PDF left behind would be noticed.
        ParametrosAplicacion.DirectorioTemporal = temporal.Path() + u'/';
        // The inserts below need these tables. A failed ASSERT here leaves SetUp at once; the test
        // body is then not run, but TearDown still is, with peer possibly null.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PEDIWEB"), QStringLiteral("LPEDIWEB"), QStringLiteral("EVENTO"),
                                      QStringLiteral("CONTACTO")}));
        Empresa("CREATE TABLE RESPCTA (Codigo INTEGER PRIMARY KEY, Nombre VARCHAR(40), DirecCorreoElectronico "
                "VARCHAR(100), Instrucciones TEXT)");
        Empresa("INSERT INTO RESPCTA VALUES (5, 'Raúl Responsable', 'raul@resp.es', '')");
        Empresa("INSERT INTO AGENTE (Codigo, Nombre, DirecCorreoElectronico) VALUES (3, 'Ana Agente', 'ana@ag.es')");
        // A contact belongs to its owner by table name plus the owner's code as text: C1 and C2
        // are agent 3's, R1 is manager 5's.
        Empresa("INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto, Nombre, DirecCorreoElectronico) "
                "VALUES ('AGENTE', '3', 'C1', 'Carmen', 'c1@ag.es'), ('AGENTE', '3', 'C2', 'Dani', 'c2@ag.es'), "
                "('RESPCTA', '5', 'R1', 'Rita', 'r1@resp.es')");
        // Customer 1 has an address, a contact person and an agent; customer 2 below has only the
        // agent, so its baskets are the ones that lead to an address prompt.
        Empresa("UPDATE CLIENTE SET DirecCorreoElectronico = 'compras@oneil.es', PersonaContacto = 'Olga', "
                "CodigoAgente = 3 WHERE Codigo = 1");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoAgente) VALUES (2, 'Dos', 3)");
        peer = std::make_unique<ServidorSMTPPrueba>();
        // The peer has to be started before its port is handed to CorreoPorSMTP. What it records
        // goes to registro, where TextoAdjunto later looks for the attachments.
        ASSERT_TRUE(peer->Iniciar({}, registro.Path()));
        CorreoPorSMTP(peer->Puerto());
        ASSERT_TRUE(MDPedidos);
    }
    void TearDown() override
    {
        peer.reset();
        SetPrintSystem(nullptr);
        MenuPedidosFixture::TearDown();
    }
    // Inserts a paid basket that names agent 3 and manager 5 whatever its origin, so a test varies
    // only the origin, the customer and the two contacts. An empty contact leaves the reply to the
    // address on the agent's or manager's own record.
    void Cesta(int Numero, const char *Origen, int Cliente, const char *ContactoAgente = "",
               const char *ContactoResponsable = "")
    {
        Empresa(
            "INSERT INTO PEDIWEB (NumeroRegistro, Fecha, Origen, CodigoCliente, CodigoAgente, CodigoContactoAgente, "
            "CodigoResponsableCuenta, CodigoContactoRespCta, Estado) VALUES (?, '2026-03-09 00:00:00', ?, ?, 3, ?, "
            "5, ?, 'Pagado')",
            {Numero, QString::fromLatin1(Origen), Cliente, QString::fromLatin1(ContactoAgente),
             QString::fromLatin1(ContactoResponsable)});
    }
    // Replaces the whole instruction text of one record, so passing "" wipes what an earlier case
    // wrote. Each '|' becomes a line break: "A=SI|B=SI" is stored as two lines. The table name is
    // put into the statement because SQL cannot bind an identifier; the text and the code are
    // bound.
    void Instrucciones(const char *Tabla, int Codigo, const char *Texto)
    {
        Empresa(QStringLiteral("UPDATE %1 SET Instrucciones = ? WHERE Codigo = ?").arg(QLatin1String(Tabla)),
                {QString::fromUtf8(Texto).replace(u'|', QStringLiteral("\r\n")), Codigo});
    }
    // Returns the envelope recipients of one message, counted from 1. They are sorted so that a
    // comparison does not depend on the order in which the addresses were added.
    QStringList Para(int Mensaje)
    {
        QStringList para;
        for (const QJsonValue &v : peer->Sobre(Mensaje)[QStringLiteral("para")].toArray())
            para << v.toString();
        para.sort();
        return para;
    }
    QStringList ArchivosTemporales() const { return QDir(temporal.Path()).entryList(QDir::Files); }

    TRecordingPrintSystem impresoras;
    TempFolder temporal;
    TempFolder registro;
    std::unique_ptr<ServidorSMTPPrueba> peer;
};

TEST_F(RespuestaPedidoWeb, RecipientsByOriginAndCopyInstructions)
{
    // All the copy flags travel together, so a row is decided by which records carry them and by
    // the basket's origin, not by which flag was written. The first two agent rows differ only in
    // the customer's record.
    const char *Copias = "CestaWebAgenteCopiaACliente=SI|CestaWebResponsableCopiaAAgente=SI|"
                         "CestaWebClienteCopiaAAgente=SI";
    struct Caso
    {
        const char *Origen;
        int Cliente;
        const char *ContactoAgente, *ContactoResponsable;
        const char *Agente, *ClienteInstr, *Responsable; // instructions of agent 3, the customer, manager 5
        const char *Respuesta;                           // to a prompt; nullptr: none expected
        const char *Para;                                // sorted, ";"; "" nothing sent
    } Casos[] = {
        // An agent's basket: its contact, and the customer only when both records ask for it.
        {"Agente", 1, "C1", "", Copias, Copias, "", nullptr, "c1@ag.es;compras@oneil.es"},
        {"Agente", 1, "C1", "", Copias, "", "", nullptr, "c1@ag.es"},
        {"Agente", 1, "", "", "", "", "", nullptr, "ana@ag.es"},
        // An account manager's basket: its contact, and the agent when both ask.
        {"Responsable", 1, "", "R1", Copias, "", Copias, nullptr, "ana@ag.es;r1@resp.es"},
        {"Responsable", 1, "", "", "", "", Copias, nullptr, "raul@resp.es"},
        // A customer's basket: its order address, the customer's agent and all its contacts.
        {"Cliente", 1, "", "", "CestaWebClienteCopiaAAgente=SI|CestaWebClienteCopiaAContactosAgente=SI", Copias, "",
         nullptr, "ana@ag.es;c1@ag.es;c2@ag.es;compras@oneil.es"},
        {"Cliente", 1, "C2", "", Copias, Copias, "", nullptr, "c2@ag.es;compras@oneil.es"},
        {"Cliente", 1, "", "", "", "EMailEnvioPedido=pedidos@oneil.es", "", nullptr, "pedidos@oneil.es"},
        // No customer address but a copy: asked for; an empty answer sends nothing.
        {"Cliente", 2, "C2", "", Copias, Copias, "", "nuevo@dos.es", "c2@ag.es;nuevo@dos.es"},
        {"Cliente", 2, "C2", "", Copias, Copias, "", "", ""},
        // No address at all through SMTP: asked for.
        {"Cliente", 2, "", "", "", "", "", "x@dos.es", "x@dos.es"},
        {"Cliente", 2, "", "", "", "", "", "", ""},
    };
    // Numero counts baskets and Enviados counts mails that arrived. They part after a row that
    // sends nothing: basket 10 is refused, so basket 11 arrives as message 10.
    int Numero = 0, Enviados = 0;
    for (const Caso &C : Casos) {
        ++Numero;
        Cesta(Numero, C.Origen, C.Cliente, C.ContactoAgente, C.ContactoResponsable);
        Instrucciones("AGENTE", 3, C.Agente);
        Instrucciones("CLIENTE", C.Cliente, C.ClienteInstr);
        Instrucciones("RESPCTA", 5, C.Responsable);
        mensajes.Mostrados.clear();
        // A null answer means the row expects no prompt and queues nothing, while "" queues an
        // empty answer, which is a different case: the prompt appears and the reply is given up.
        if (C.Respuesta)
            mensajes.Respuestas = {QString::fromUtf8(C.Respuesta)};
        MDPedidos->EnviarContestacionPedidoWebPorEMail(Numero, QStringLiteral("Rechazado"));
        const QString Nombre = QString::number(Numero);
        if (C.Respuesta) {
            ASSERT_FALSE(mensajes.Textos(QStringLiteral("P")).isEmpty()) << Numero;
            // The wording depends on whether another recipient is already known. Rows for customer
            // 2 with contact C2 have a copy to send, so the prompt says whose address is lacking;
            // without a contact it asks for an address in general.
            EXPECT_EQ(mensajes.Textos(QStringLiteral("P")).first(),
                      C.Cliente == 2 && *C.ContactoAgente ? QStringLiteral("Introduzca la dirección de Correo "
                                                                           "Electrónico del Cliente:")
                                                          : QStringLiteral("Introduzca la dirección de Correo "
                                                                           "Electrónico:"))
                << Numero;
        } else {
            EXPECT_TRUE(mensajes.Textos(QStringLiteral("P")).isEmpty()) << Numero;
        }
        // With nobody to write to, the peer's count has to stay where it was, and the only
        // information text is the notice with the basket's number.
        if (!*C.Para) {
            EXPECT_EQ(peer->Mensajes(), Enviados) << Numero;
            EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
                      QStringList{QStringLiteral("No se enviará confirmación/rechazo del Pedido Web (Cesta) N.") +
                                  Nombre + QStringLiteral(" por correo electrónico.")})
                << Numero;
            continue;
        }
        // The expected count is raised inside the assertion, which evaluates it once. It is an
        // ASSERT because the next line reads the envelope of that very message.
        ASSERT_EQ(peer->Mensajes(), ++Enviados) << Numero << " " << mensajes.Textos().join(u'|').toStdString();
        EXPECT_EQ(Para(Enviados).join(u';'), QString::fromLatin1(C.Para)) << Numero;
    }
}

// The sender's own address missing while the other record asks for a copy:
// the prompt names whom it asks about, and the answer goes with the copy.
// With a desktop mail program a basket without any address asks nothing: the
// program gets the mail with no recipient, for its user to address.
TEST_F(RespuestaPedidoWeb, PromptsNameTheSenderAndADesktopProgramTakesNoAddress)
{
    // The flags are set once on all three records and stay put; in this test the addresses are
    // what changes from case to case.
    const char *Copias = "CestaWebAgenteCopiaACliente=SI|CestaWebResponsableCopiaAAgente=SI";
    Instrucciones("AGENTE", 3, Copias);
    Instrucciones("CLIENTE", 1, Copias);
    Instrucciones("RESPCTA", 5, Copias);
    struct Caso
    {
        const char *Origen, *DireccionAgente, *DireccionResponsable, *Pregunta, *Para;
    } Casos[] = {
        {"Agente", "", "raul@resp.es",
         "Introduzca la dirección de Correo Electrónico del Agente:", "compras@oneil.es;nuevo@uno.es"},
        {"Responsable", "ana@ag.es", "",
         "Introduzca la dirección de Correo Electrónico del Responsable:", "ana@ag.es;nuevo@uno.es"},
    };
    int Numero = 0;
    for (const Caso &C : Casos) {
        // Each of these baskets produces exactly one mail, so the basket number also serves as the
        // message number below.
        Cesta(++Numero, C.Origen, 1);
        // Both addresses are written in every round: one is blanked for the sender under test, and
        // the second round gives the agent back the address that the first removed.
        Empresa("UPDATE AGENTE SET DirecCorreoElectronico = ? WHERE Codigo = 3",
                {QString::fromLatin1(C.DireccionAgente)});
        Empresa("UPDATE RESPCTA SET DirecCorreoElectronico = ? WHERE Codigo = 5",
                {QString::fromLatin1(C.DireccionResponsable)});
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("nuevo@uno.es")};
        MDPedidos->EnviarContestacionPedidoWebPorEMail(Numero, QStringLiteral("Rechazado"));
        EXPECT_EQ(mensajes.Textos(QStringLiteral("P")), QStringList{QString::fromUtf8(C.Pregunta)}) << C.Origen;
        ASSERT_EQ(peer->Mensajes(), Numero) << C.Origen;
        EXPECT_EQ(Para(Numero).join(u';'), QString::fromLatin1(C.Para)) << C.Origen;
    }

    // The desktop program records what it was handed.
    TempFolder escritorio;
    const QString programa = escritorio.File(QStringLiteral("correo")),
                  argumentos = escritorio.File(QStringLiteral("argumentos"));
    QFile guion(programa);
    ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
    // The shell's printf repeats its format for each argument, so the file ends up with one
    // argument per line, ready to be split below.
    guion.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(argumentos).toUtf8());
    // Closing flushes the script and releases the write handle; Linux refuses to execute a file
    // that is still open for writing.
    guion.close();
    guion.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ArchivoINIPropio();
    GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion,
                          QStringLiteral("ProgramaCorreoEscritorio"), programa);
    // From here on ADMIN's mail goes to the program just registered and no longer to the peer, so
    // Numero stops matching the peer's count.
    ModuloDatos->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ClienteSMTP"),
                                            QStringLiteral("Outlook"));
    Cesta(++Numero, "Cliente", 2);
    mensajes.Mostrados.clear();
    MDPedidos->EnviarContestacionPedidoWebPorEMail(Numero, QStringLiteral("Rechazado"));
    EXPECT_EQ(mensajes.Textos(), QStringList()) << "nothing asked, nothing refused";
    QFile recibidos(argumentos);
    ASSERT_TRUE(recibidos.open(QIODevice::ReadOnly));
    const QStringList lista = QString::fromUtf8(recibidos.readAll()).split(u'\n');
    // If the option were absent, indexOf would give -1 and the first argument would be compared
    // instead, so the check fails without reading out of range.
    EXPECT_EQ(lista.value(lista.indexOf(QStringLiteral("--subject")) + 1),
              QStringLiteral("Rechazo de su Pedido Web (Cesta) N.") + QString::number(Numero) + QStringLiteral(" (") +
                  SesionAplicacion.NombreEmpresa + u')');
    EXPECT_TRUE(lista.filter(QStringLiteral("@")).isEmpty()) << lista.join(u'|').toStdString();
}

TEST_F(RespuestaPedidoWeb, SubjectsBodiesAndTemplate)
{
    // This local name hides the fixture's Empresa method, which is why the statements below are
    // run through this->Empresa.
    const QString Empresa = SesionAplicacion.NombreEmpresa;
    Cesta(7, "Cliente", 1);
    MDPedidos->EnviarContestacionPedidoWebPorEMail(7, QStringLiteral("Rechazado"));
    ASSERT_EQ(peer->Mensajes(), 1) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(peer->Leido(1)[QStringLiteral("subject")].toString(),
              QStringLiteral("Rechazo de su Pedido Web (Cesta) N.7 (") + Empresa + u')');
    // The text is compared line by line, accepting either line ending; the {} entries are the
    // blank lines between paragraphs.
    EXPECT_EQ(
        peer->Leido(1)[QStringLiteral("body")].toString().trimmed().split(QRegularExpression(QStringLiteral("\r?\n"))),
        (QStringList{QStringLiteral("Estimado Cliente:"),
                     {},
                     QStringLiteral("Le comunicamos que su Pedido Web (Cesta) N.7 ha sido rechazado por motivos "
                                    "Comerciales"),
                     {},
                     QStringLiteral("Atentamente,"),
                     {},
                     Empresa,
                     QStringLiteral("Departamento Comercial")}));

    // An account manager's accepted basket with a template of empty subject:
    // the built-in subject, the template's body and prefix, and the order made
    // by hand with the basket number in SuPedido attached.
    Cesta(8, "Responsable", 1, "", "R1");
    // Two placeholders appear twice to prove that every occurrence is replaced, and the prefix
    // holds a path separator to show what becomes of it in the file name.
    this->Empresa("INSERT INTO EMAILFMT (Codigo, TipoDocumento, Modo, Formato, PrefijoDocumento, Asunto, Cuerpo) "
                  "VALUES ('W1', 'Cesta Responsable Aceptada', 'Normal', 'Texto', '../Conf', '', "
                  "'$NumeroDocumento$/$NumeroDocumento$ $FechaDocumento$ $FechaDocumento$ $EmpresaCliente$ "
                  "$PersonaContacto$ $TipoDocumento$')");
    PedidoCompleto(20);
    this->Empresa("UPDATE PEDIDO SET SuPedido = '8' WHERE NumeroRegistro = 20");
    MDPedidos->EnviarContestacionPedidoWebPorEMail(8, QStringLiteral("Aceptado"));
    ASSERT_EQ(peer->Mensajes(), 2) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(peer->Leido(2)[QStringLiteral("subject")].toString(),
              QStringLiteral("Confirmación de su Pedido Web (Cesta) N.8 (") + Empresa + u')');
    // Basket 8 of 2026-03-09 gives "8/8" and the date twice as 09/03/2026; the contact person is
    // Rita because the basket names contact R1.
    EXPECT_EQ(peer->Leido(2)[QStringLiteral("body")].toString().trimmed(),
              QStringLiteral("8/8 09/03/2026 09/03/2026 Ana Agente Rita Pedido Web (Cesta)"));
    QString Nombre;
    const QString Texto = TextoAdjunto(*peer, 2, registro, Nombre);
    // The slash in '../Conf' turns into an underscore, so prefix, order number and extension make
    // one plain file name: ".._Conf_20.pdf".
    EXPECT_EQ(Nombre, QStringLiteral(".._Conf_20.pdf"));
    EXPECT_TRUE(Texto.contains(u"20")) << Texto.toStdString();
    EXPECT_EQ(ArchivosTemporales(), QStringList()) << "nothing left behind";

    // The order the transfer made wins over the one by hand.
    PedidoCompleto(21);
    // Two orders now claim basket 8: 20 through SuPedido and 21 through NumeroRegistroWeb. The
    // attachment's name tells which one was chosen.
    this->Empresa("UPDATE PEDIDO SET NumeroRegistroWeb = 8 WHERE NumeroRegistro = 21");
    MDPedidos->EnviarContestacionPedidoWebPorEMail(8, QStringLiteral("Aceptado"));
    ASSERT_EQ(peer->Mensajes(), 3);
    // Called for the name it puts in Nombre; the text it returns is not needed here.
    TextoAdjunto(*peer, 3, registro, Nombre);
    EXPECT_EQ(Nombre, QStringLiteral(".._Conf_21.pdf"));
    EXPECT_EQ(ArchivosTemporales(), QStringList());
}

} // namespace
