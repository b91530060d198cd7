// qvnlextdx: the external document program the service form hands jobs to.
//
//   qvnlextdx VERBO G.INI
//
// G.INI holds "PathDocumento=" and the job's other key: "PathArchivoValores="
// (a file of Name=Value lines), "NombreImpresora=" or "PathResultado=".
//   ReemplazarValoresDocumentoWord  fills the .docx's document variables and
//                                   the results of its DOCVARIABLE fields
//   AbrirDocumentoWord              the same, then opens it on the desktop
//   ImprimirDocumentoPDF            prints every page on the printer (an
//                                   unknown or empty name: the default one)
//   ImprimirDocumentoWord           converts the document to PDF, then prints it
//   VerificarFirmaElectronica       checks the PDF's signatures and rewrites
//                                   the result file after its first line:
//                                   Name=Value lines of the last signature, or
//                                   "Error" and the reason
// The exit code is 0 when the job was done; reasons go to standard error.
#include <platform/os/DesktopOpen.h>
#include <platform/os/TempFolders.h>
#include <platform/os/TextEncoding.h>
#include <platform/report/ImpresionPDF.h>
#include <platform/report/PrintSystem.h>
#include <platform/suite/DocumentoWord.h>
#include <platform/suite/FirmaPDF.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

using namespace qvn;

namespace {

QStringList Lineas(const QString &Archivo)
{
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("No se puede leer ") + Archivo + QStringLiteral(": ") + f.errorString());
    QString texto = DecodeUtf8OrWindows1252(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lineas = texto.split(u'\n');
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    return lineas;
}

QString Valor(const QStringList &Lineas, const QString &Nombre)
{
    for (const QString &linea : Lineas)
        if (linea.section(u'=', 0, 0).compare(Nombre, Qt::CaseInsensitive) == 0)
            return linea.section(u'=', 1);
    return {};
}

void AsignarValores(const QStringList &Trabajo)
{
    QList<QPair<QString, QString>> valores;
    for (const QString &linea : Lineas(Valor(Trabajo, QStringLiteral("PathArchivoValores"))))
        if (linea.contains(u'='))
            valores.append({linea.section(u'=', 0, 0), linea.section(u'=', 1)});
    AsignarVariablesDocumentoWord(Valor(Trabajo, QStringLiteral("PathDocumento")), valores);
}

void Imprimir(const QString &Archivo, const QString &Impresora)
{
    ImprimirPaginasPDF(Archivo, PrintSystem().HasPrinter(Impresora) ? Impresora : QString());
}

// The Word document as PDF, converted in a private folder.
void ImprimirWord(const QString &Documento, const QString &Impresora)
{
    TTempJobFolder carpeta(QStringLiteral("ImpresionWord"));
    if (!carpeta.IsValid())
        throw Exception(carpeta.ErrorString());
    Imprimir(ConvertirDocumento(Documento, QStringLiteral("pdf"), carpeta.Path()), Impresora);
}

void Verificar(const QString &Ini, const QStringList &Trabajo)
{
    QStringList resultado{Trabajo.value(0)};
    try {
        const QList<TVerificacionFirmaPDF> firmas = VerificarFirmasPDF(Valor(Trabajo, QStringLiteral("PathDocumento")));
        if (firmas.isEmpty())
            throw Exception(QStringLiteral("El documento no está firmado."));
        for (const TVerificacionFirmaPDF &f : firmas)
            if (!f.Integra)
                throw Exception(f.Error);
        const TVerificacionFirmaPDF &f = firmas.last();
        resultado << QStringLiteral("Firmante=") + f.Firmante << QStringLiteral("Emisor=") + f.Emisor
                  << QStringLiteral("NumeroSerie=") + f.NumeroSerie
                  << QStringLiteral("FechaFirma=") +
                         f.Momento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                  << QStringLiteral("Integridad=") +
                         (f.CubreDocumento ? QStringLiteral("Correcta") : QStringLiteral("Correcta (firma parcial)"))
                  << QStringLiteral("NumeroFirmas=") + QString::number(firmas.size());
    } catch (const std::exception &e) {
        resultado = {Trabajo.value(0), QStringLiteral("Error"), QString::fromUtf8(e.what())};
    }
    QSaveFile salida(Valor(Trabajo, QStringLiteral("PathResultado")).isEmpty()
                         ? Ini
                         : Valor(Trabajo, QStringLiteral("PathResultado")));
    if (!salida.open(QIODevice::WriteOnly) ||
        salida.write((resultado.join(QStringLiteral("\r\n")) + "\r\n").toUtf8()) < 0 || !salida.commit())
        throw Exception(QStringLiteral("No se puede escribir el resultado: ") + salida.errorString());
    if (resultado.value(1) == u"Error")
        throw Exception(resultado.value(2));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication aplicacion(argc, argv);
    const QStringList argumentos = aplicacion.arguments();
    if (argumentos.size() != 3) {
        std::fputs("uso: qvnlextdx VERBO ARCHIVO.INI\n", stderr);
        return 2;
    }
    const QString verbo = argumentos[1];
    const QString ini = argumentos[2];
    try {
        const QStringList trabajo = Lineas(ini);
        const QString documento = Valor(trabajo, QStringLiteral("PathDocumento"));
        if (verbo == u"ReemplazarValoresDocumentoWord") {
            AsignarValores(trabajo);
        } else if (verbo == u"AbrirDocumentoWord") {
            AsignarValores(trabajo);
            if (OpenLocalFile(documento) != OpenResult::Opened)
                throw Exception(QStringLiteral("No se puede abrir ") + documento);
        } else if (verbo == u"ImprimirDocumentoPDF") {
            Imprimir(documento, Valor(trabajo, QStringLiteral("NombreImpresora")));
        } else if (verbo == u"ImprimirDocumentoWord") {
            ImprimirWord(documento, Valor(trabajo, QStringLiteral("NombreImpresora")));
        } else if (verbo == u"VerificarFirmaElectronica") {
            Verificar(ini, trabajo);
        } else {
            throw Exception(QStringLiteral("Operación desconocida: ") + verbo);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvnlextdx: %s\n", e.what());
        return 1;
    }
    return 0;
}
