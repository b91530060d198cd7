#include "RevisionDocumentoWord.h"

#include "ServiciosDocumentos.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/os/TempFolders.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>

#include <QFile>
#include <QFileDialog>

namespace qvn {

namespace {

QString ValorVariable(const TField *Campo)
{
    switch (Campo->DataType()) {
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return FormatFloat(QStringLiteral("#,###.##"), Campo->AsFloat());
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
        return Campo->IsNull() ? QString() : Campo->AsString();
    default:
        return Campo->AsString();
    }
}

} // namespace

QString VariablesDocumentoWord(TDataSet *Cabecera, TDataSet *Lineas)
{
    QStringList variables;
    for (int i = 0; Cabecera && i < Cabecera->FieldCount(); ++i)
        variables << Cabecera->Fields(i)->FieldName() + u'=' + ValorVariable(Cabecera->Fields(i));
    if (Lineas) {
        const TBookmark posicion = Lineas->GetBookmark();
        const auto volver = OnScopeExit([&] {
            if (Lineas->BookmarkValid(posicion))
                Lineas->GotoBookmark(posicion);
        });
        for (Lineas->First(); !Lineas->Eof(); Lineas->Next()) {
            QString linea = QStringLiteral("Linea=");
            for (int i = 0; i < Lineas->FieldCount(); ++i)
                linea += Lineas->Fields(i)->FieldName() + u'=' +
                         ValorVariable(Lineas->Fields(i))
                             .replace(QStringLiteral("\r\n"), QStringLiteral("·"))
                             .replace(u'\n', QStringLiteral("·")) +
                         u'|';
            variables << linea;
        }
    }
    return variables.join(QStringLiteral("\r\n"));
}

std::function<QString(const QString &Titulo, const QString &Filtro)> &DialogoPlantillaWord()
{
    static std::function<QString(const QString &, const QString &)> dialogo = [](const QString &Titulo,
                                                                                 const QString &Filtro) {
        return QFileDialog::getOpenFileName(nullptr, Titulo, QString(), Filtro);
    };
    return dialogo;
}

void CreacionRevisionDocumentoWord(TModuloDatos &Modulo, TQVNTable *TablaCabecera, TQVNTable *TablaLineas)
{
    if (!TablaCabecera || TablaCabecera->FieldCount() == 0)
        return;
    const QString tabla = TablaCabecera->TableName();
    const QString clave = TablaCabecera->Fields(0)->AsString();
    const QString idObjeto = QStringLiteral("DocumentoWord");
    TTempJobFolder carpeta(QStringLiteral("DocumentoWord"));
    QString documento = Modulo.GetArchivoEnBLOBTAB(tabla, clave, idObjeto);
    QString variables;
    if (documento.isEmpty()) {
        QString respuesta = QStringLiteral("NO");
        MensajeConfirmacion(QStringLiteral("No existe un documento Word adjunto. ¿Desea adjuntar uno nuevo ahora a "
                                           "partir de una plantilla?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            return;
        const QString plantilla =
            DialogoPlantillaWord()(QStringLiteral("Buscar una plantilla de Word"),
                                   QStringLiteral("Archivos de Word 97-2003 (*.doc);;Archivos de Word 2007 (*.docx)"));
        if (plantilla.isEmpty())
            return;
        documento =
            carpeta.File(QStringLiteral("Documento") + (plantilla.contains(QLatin1String(".DOCX"), Qt::CaseInsensitive)
                                                            ? QStringLiteral(".DOCX")
                                                            : QStringLiteral(".DOC")));
        if (documento.isEmpty() || !QFile::copy(plantilla, documento)) {
            MensajeAviso(QStringLiteral("No ha sido posible copiar la plantilla ") + plantilla);
            return;
        }
        variables = VariablesDocumentoWord(TablaCabecera, TablaLineas);
    }
    const auto borrar = OnScopeExit([&] { QFile::remove(documento); });
    Modulo.MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Apertura de documento Word"),
                           QStringLiteral("Abriendo documento..."));
    {
        const auto cerrar = OnScopeExit([&] { Modulo.MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
        AbrirDocumentoWord(documento, variables);
    }
    QString respuesta = QStringLiteral("SI");
    MensajeConfirmacion(PreguntaDocumentoWordTerminado, QStringLiteral("SI"), respuesta);
    if (respuesta == u"SI")
        Modulo.SetArchivoEnBLOBTAB(tabla, clave, idObjeto, QStringLiteral("DOC"), documento);
}

} // namespace qvn
