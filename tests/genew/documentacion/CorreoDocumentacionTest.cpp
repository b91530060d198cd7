// Mailing a record's documentation through the SMTP account, against the
// loopback SMTP peer, and the composition of the mail from the selection lists.
#include "DocumentacionFixture.h"

#include <genew/documentacion/CorreoDocumentacion.h>
#include <platform/os/TempFolders.h>
#include <support/ServidorSMTPPrueba.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>

using namespace qvn;
using namespace qvn::test;

namespace {

const QString Marcador = QStringLiteral("Introduzca aquí la dirección de correo del destinatario...");
const QString Pregunta = QStringLiteral("Introduzca la dirección de correo electrónica del destinatario:");

class CorreoDocumentacion : public DocumentacionFixture
{
protected:
    void SetUp() override
    {
        DocumentacionFixture::SetUp();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CLIENTE")}));
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, DirecCorreoElectronico) VALUES "
                               "(12, 'Ferreterías Ibarra', 'compras@ibarra.es')"));
        ASSERT_TRUE(servidor.Iniciar({}, registro.Path()));
        for (const auto &[clave, valor] : {std::pair{QStringLiteral("ClienteSMTP"), QStringLiteral("Indy")},
                                           {QStringLiteral("ServidorSMTP"), QStringLiteral("localhost")},
                                           {QStringLiteral("PuertoSSL"), QString::number(servidor.Puerto())},
                                           {QStringLiteral("CuentaFromSMTP"), QStringLiteral("envios@uribe.es")}})
            modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), clave, valor);
    }
    // The files of that name anywhere in the run's private folders.
    static QStringList Restos(const QString &nombre)
    {
        QStringList restos;
        QDirIterator it(RunTempFolder(), {nombre}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            restos.append(it.next());
        return restos;
    }
    TempFolder registro;
    ServidorSMTPPrueba servidor;
};

TEST_F(CorreoDocumentacion, AStoredPdfTravelsUnderItsTitleToTheCustomer)
{
    const QByteArray blob = "%PDF-1.4 presupuesto";
    Adjunto(QStringLiteral("12"), QStringLiteral("Pdf0001"), QStringLiteral("T"), QStringLiteral("PDF"), blob);
    TfGENEDOCE &f = Form();
    ASSERT_FALSE(f.EnPaginaVinculados());
    f.pbMailing_EnviarEMailClick(nullptr);

    ASSERT_EQ(mensajes.Mostrados.size(), 1) << mensajes.Lineas().join(u'\n').toStdString();
    EXPECT_EQ(mensajes.Mostrados[0].Texto, Pregunta);
    EXPECT_EQ(mensajes.Mostrados[0].Entrada, QStringLiteral("compras@ibarra.es"));
    ASSERT_EQ(servidor.Mensajes(), 1);
    EXPECT_EQ(servidor.Sobre(1)[QStringLiteral("para")].toArray(), QJsonArray{QStringLiteral("compras@ibarra.es")});
    const QJsonObject leido = servidor.Leido(1);
    EXPECT_EQ(leido[QStringLiteral("subject")].toString(), QStringLiteral("T.PDF"));
    EXPECT_EQ(leido[QStringLiteral("body")].toString().trimmed(), QStringLiteral("Ver documentos adjuntos..."));
    const QJsonArray adjuntos = leido[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    EXPECT_EQ(adjuntos[0][QStringLiteral("filename")].toString(), QStringLiteral("T.PDF"));
    EXPECT_EQ(QByteArray::fromBase64(adjuntos[0][QStringLiteral("content_base64")].toString().toLatin1()), blob);
    EXPECT_TRUE(Restos(QStringLiteral("T.PDF")).isEmpty());
    EXPECT_TRUE(f.ListaDocumentosAdjuntosSeleccionados.isEmpty());
}

TEST_F(CorreoDocumentacion, AnEmptiedAnswerSendsNothingAndKeepsTheList)
{
    const QString articulo = QStringLiteral("ARTICULO");
    Adjunto(QStringLiteral("5"), QStringLiteral("Pdf0001"), QStringLiteral("Ficha"), QStringLiteral("PDF"), "ficha",
            articulo);
    Adjunto(QStringLiteral("5"), QStringLiteral("Img0001"), QStringLiteral("../x"), QStringLiteral("PNG"), "png",
            articulo);
    TfGENEDOCE &f = Form(articulo, QStringLiteral("5"));
    f.ListaDocumentosAdjuntosSeleccionados = {QStringLiteral("Img0001|../x.PNG"), QStringLiteral("Pdf0001|Ficha.PDF")};
    mensajes.Respuestas = {QString()};
    f.EnviarDocumentosPorCorreo();
    ASSERT_EQ(mensajes.Mostrados.size(), 1);
    EXPECT_EQ(mensajes.Mostrados[0].Entrada, Marcador) << "an article has no address";
    EXPECT_EQ(servidor.Mensajes(), 0);
    EXPECT_EQ(f.ListaDocumentosAdjuntosSeleccionados.size(), 2);

    // Sent: the title "../x" stays a name inside the mailing's own folder.
    mensajes.Respuestas = {QStringLiteral("jefe@uribe.es")};
    f.EnviarDocumentosPorCorreo();
    ASSERT_EQ(servidor.Mensajes(), 1);
    const QJsonObject leido = servidor.Leido(1);
    EXPECT_EQ(leido[QStringLiteral("subject")].toString(), QStringLiteral("Documentos/referencias de su interés"));
    EXPECT_EQ(leido[QStringLiteral("body")].toString().remove(u'\r'),
              QStringLiteral("Adjunto le remitimos los siguientes documentos/referencias: \n"
                             "Img0001 (../x.PNG)\nPdf0001 (Ficha.PDF)\n"));
    const QJsonArray adjuntos = leido[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(adjuntos.size(), 2);
    EXPECT_EQ(adjuntos[0][QStringLiteral("filename")].toString(), QStringLiteral(".._x.PNG"));
    EXPECT_TRUE(Restos(QStringLiteral("x.PNG")).isEmpty());
    EXPECT_TRUE(Restos(QStringLiteral(".._x.PNG")).isEmpty());
    EXPECT_TRUE(f.ListaDocumentosAdjuntosSeleccionados.isEmpty());
}

TEST_F(CorreoDocumentacion, LinkedDocumentsAttachFilesAndNameWebAddresses)
{
    const QString plano = documentos.Write(QStringLiteral("plano.pdf"), "%PDF plano");
    Vinculado(QStringLiteral("12"), QStringLiteral("Plano"), plano);
    Vinculado(QStringLiteral("12"), QStringLiteral("Catalogo"), QStringLiteral("https://www.uribe.es/catalogo"));
    Vinculado(QStringLiteral("12"), QStringLiteral("Falta"), documentos.File(QStringLiteral("falta.pdf")));
    TfGENEDOCE &f = Form();
    for (const char *titulo : {"Plano", "Catalogo", "Falta"}) {
        Seleccionar(f.ListView1, QString::fromLatin1(titulo));
        f.Agregaralalistadedocumentosseleccionados1Click(nullptr);
        f.Agregaralalistadedocumentosseleccionados1Click(nullptr);
    }
    EXPECT_EQ(f.ListaDocumentosSeleccionados.size(), 3) << "sorted, without duplicates";
    EXPECT_TRUE(f.ListaDocumentosSeleccionados.first().startsWith(QStringLiteral("Catalogo|")));
    f.EnviarDocumentosPorCorreo();
    ASSERT_EQ(servidor.Mensajes(), 1);
    const QJsonObject leido = servidor.Leido(1);
    EXPECT_EQ(leido[QStringLiteral("body")].toString().remove(u'\r'),
              QStringLiteral("Adjunto le remitimos los siguientes documentos/referencias: \n"
                             "Catalogo (https://www.uribe.es/catalogo)\nPlano (plano.pdf)\n"));
    const QJsonArray adjuntos = leido[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    EXPECT_EQ(adjuntos[0][QStringLiteral("filename")].toString(), QStringLiteral("plano.pdf"));
    EXPECT_TRUE(QFile::exists(plano)) << "a linked file is never removed";
}

TEST_F(CorreoDocumentacion, TheSelectionListsAreEditedInTheListDialog)
{
    Vinculado(QStringLiteral("12"), QStringLiteral("Web"), QStringLiteral("www.uribe.es"));
    Adjunto(QStringLiteral("12"), QStringLiteral("Pdf0001"), QStringLiteral("Uno"), QStringLiteral("PDF"));
    Adjunto(QStringLiteral("12"), QStringLiteral("Pdf0002"), QStringLiteral("Dos"), QStringLiteral("PDF"));
    TfGENEDOCE &f = Form();
    QString parametros, datos;
    auto &dialogo = TModuloDatos::Ganchos().MantenimientoLista;
    const auto original = dialogo;
    dialogo = [&](const QString &Parametros, const QString &Datos) {
        parametros = Parametros;
        datos = Datos;
        return Datos.section(QStringLiteral("\r\n"), 1, 1); // the user removed the first row
    };
    f.PageControl1->SetActivePage(f.PaginaDocumentacionAdjunta);
    for (const char *id : {"Pdf0002", "Pdf0001"}) {
        Seleccionar(f.ListView2, QString::fromLatin1(id));
        f.Agregaralalistadedocumentosseleccionados1Click(nullptr);
    }
    f.Verlalistadedocumentosseleccionados1Click(nullptr);
    dialogo = original;
    EXPECT_EQ(parametros, QStringLiteral("Titulo=Lista de Documentación Adjunta Seleccionadas\r\nFormato=0,0,530,0;\r\n"
                                         "NumeroCampos=2\r\nDefinicionCampos=IdObjeto,ftString,40;Nombre,ftString,"
                                         "255;\r\nModo=Consulta,Eliminar\r\n"));
    EXPECT_EQ(datos, QStringLiteral("Pdf0001|Uno.PDF\r\nPdf0002|Dos.PDF"));
    EXPECT_EQ(f.ListaDocumentosAdjuntosSeleccionados, QStringList{QStringLiteral("Pdf0002|Dos.PDF")});

    // The button sends the list as it is; on the linked page a web address alone is refused.
    mensajes.Respuestas = {QStringLiteral("jefe@uribe.es")};
    f.pbMailing_EnviarEMailClick(nullptr);
    ASSERT_EQ(servidor.Mensajes(), 1);
    EXPECT_EQ(servidor.Leido(1)[QStringLiteral("subject")].toString(), QStringLiteral("Dos.PDF"));
    f.PageControl1->SetActivePage(f.PaginaDocumentacionElectronica);
    f.ListView1->clearSelection();
    mensajes.Mostrados.clear();
    f.pbMailing_EnviarEMailClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar algún documento!")});
    Seleccionar(f.ListView1, QStringLiteral("Web"));
    mensajes.Mostrados.clear();
    f.EnviarDocumentoSeleccionadoPorCorreoElectronicoClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No se puede enviar este tipo de documento!")});
    EXPECT_EQ(servidor.Mensajes(), 1);
}

TEST(ComposicionCorreo, RefusalsAndSingleEntries)
{
    TempFolder carpeta;
    const QString archivo = carpeta.Write(QStringLiteral("a.pdf"), "a");
    struct Caso
    {
        QStringList Lista;
        const char *Rechazo, *Asunto;
    } casos[] = {
        {{}, "¡Debe seleccionar algún documento!", ""},
        {{QStringLiteral("Carpeta|") + carpeta.Path()}, "¡No se puede enviar este tipo de documento!", ""},
        {{QStringLiteral("Web|www.uribe.es")}, "¡No se puede enviar este tipo de documento!", ""},
        {{QStringLiteral("Oferta|") + archivo}, "", "Oferta"},
    };
    for (const Caso &caso : casos) {
        const TCorreoDocumentos correo = ComponerCorreoVinculados(caso.Lista);
        EXPECT_EQ(correo.Rechazo, QString::fromUtf8(caso.Rechazo));
        EXPECT_EQ(correo.Asunto, QString::fromUtf8(caso.Asunto));
    }
    EXPECT_EQ(ComponerCorreoAdjuntos({}, {}).Rechazo, QStringLiteral("¡Debe seleccionar algún documento adjunto!"));
}

} // namespace
