/*
 * Declares the maintenance form for the EDI message configurations and adds three buttons that
 * work on its Instrucciones field. The declaration supplies the columns and the lists of accepted
 * values, and the constructor adds the buttons to the action panel the declaration asks for.
 * Import passes a text file into the row being edited, and export takes the field through
 * Windows-1252 to a file. The font button touches only the control on screen. Permissions are
 * applied on creation, before the general form set-up runs.
 */
#include "Odetcfgm.h"

#include "MapeoEDI.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/EleccionArchivo.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/Exceptions.h>
#include <platform/ui/StdCtrls.h>

#include <QSaveFile>
#include <QStyle>

namespace qvn {

namespace {

const QString FiltroInstruccionesEDI = QStringLiteral("Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*");

} // namespace

TDeclaracionMaestro DeclaracionConfiguracionesEDI()
{
    // TMDOdette::ImportarMensaje compares TipoMensaje and FormatoMensaje literally with some of
    // these values, so changing a text here also requires changing it there.
    return TMaestro("fODETCFGM", "CFGEDI", "Maestro de Configuración de Mensajes EDI")
        .SinContador()
        .BarraAcciones("Panel3")
        .Tamano(720, 560)
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción")
        .Columna("TipoMensaje", "Tipo Mensaje",
                 {.Valores =
                      ListaValores({"ORDERS", "DELJIT", "DELINS", "DELFOR", "ORDRSP", "VDA 4905", "AVIEXP", "DESADV",
                                    "VDA 4913", "INVOIC", "X12 850 PEDIDOS", "X12 856 ALBARANES", "X12 810 FACTURAS"}),
                  .SoloValores = true,
                  .Defecto = "DESADV"})
        .Columna("FormatoMensaje", "Formato",
                 {.Valores = ListaValores({"ODETTE", "EDIFACT", "VDA", "XML", "X12", "NexMart"}),
                  .SoloValores = true,
                  .Defecto = "EDIFACT"})
        .Columna("Instrucciones", "Instrucciones", {.Alto = 360});
}

TfODETCFGM::TfODETCFGM(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // The click handler outlives this constructor, so it captures the member pointer by value. The
    // form itself is reached through this.
    const auto boton = [this](const char *Nombre, int x, const char *Hint, QStyle::StandardPixmap Glifo,
                              void (TfODETCFGM::*Click)(TComponent *)) {
        return Add<TSpeedButton>(Panel3, QString::fromLatin1(Nombre), TBounds{x, 4, 25, 25},
                                 [=, this](TSpeedButton &s) {
                                     s.SetHint(QString::fromUtf8(Hint));
                                     s.SetGlyph(this->Glifo(Glifo));
                                     s.SetOnClick([=, this](TComponent *Sender) { (this->*Click)(Sender); });
                                 });
    };
    pbImportar = boton("pbImportar", 4, "Importar las instrucciones desde un fichero de texto (ASCII)",
                       QStyle::SP_DialogOpenButton, &TfODETCFGM::pbImportarClick);
    pbExportar = boton("pbExportar", 32, "Exportar las instrucciones a un fichero de texto (ASCII)",
                       QStyle::SP_DialogSaveButton, &TfODETCFGM::pbExportarClick);
    pbFont = boton("pbFont", 60, "Cambiar el font de las instrucciones", QStyle::SP_FileDialogDetailedView,
                   &TfODETCFGM::pbFontClick);
    // Read-only is set before FormCreate, so the form is set up with the restriction already in
    // place. Without a ModuloDatos no authorisation is checked.
    SetOnCreate([this](TComponent *Sender) {
        if (ModuloDatos &&
            !ModuloDatos->EsProcesoAutorizado(SesionAplicacion.CodigoUsuario, QStringLiteral("Modificar Impresos")))
            ReasignaSoloLectura(this);
        FormCreate(Sender);
    });
}

void TfODETCFGM::pbFontClick(TComponent * /*Sender*/)
{
    // The field's control may be missing or may not be a widget; the cast then gives null and the
    // button does nothing.
    auto *memo = dynamic_cast<QWidget *>(ControlCampo(QStringLiteral("Instrucciones")));
    QFont fuente = memo ? memo->font() : QFont();
    if (memo && DialogoFuente && DialogoFuente(fuente))
        memo->setFont(fuente);
}

void TfODETCFGM::pbImportarClick(TComponent * /*Sender*/)
{
    // Outside editing and inserting, the field cannot take a value, so the file is not even asked
    // for.
    if (Table1->State() != TDataSetState::dsEdit && Table1->State() != TDataSetState::dsInsert)
        return;
    const QString archivo = ElegirArchivo(
        ModuloDatos->OpenDialog1, QStringLiteral("Importar desde un Archivo de Texto"), FiltroInstruccionesEDI, {});
    if (archivo.isEmpty())
        return;
    // The text stays in the edited row and is not posted here, so the user can still cancel it.
    // Only a failure to read the file is turned into a notice.
    try {
        Table1->FieldByName(QStringLiteral("Instrucciones"))->SetAsString(LeerArchivoMensajeEDI(archivo));
    } catch (const EInOutError &e) {
        MensajeAviso(e.Message());
    }
}

void TfODETCFGM::pbExportarClick(TComponent * /*Sender*/)
{
    const QString archivo = ElegirArchivo(ModuloDatos->SaveDialog1, QStringLiteral("Exportar a un Archivo de Texto"),
                                          FiltroInstruccionesEDI, {});
    if (archivo.isEmpty())
        return;
    QByteArray bytes;
    QString ausente;
    // The whole text is converted before the file is opened. A character without a Windows-1252
    // equivalent is named to the user, and an existing file keeps its contents.
    if (!TryEncodeWindows1252(Table1->FieldByName(QStringLiteral("Instrucciones"))->AsString(), bytes, ausente)) {
        MensajeAviso(QStringLiteral("¡Imposible exportar las instrucciones!. Motivo: el carácter \"%1\" no existe "
                                    "en la página de códigos Windows-1252")
                         .arg(ausente));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // partial write leaves the previous file as it was.
    QSaveFile salida(archivo);
    if (!salida.open(QIODevice::WriteOnly) || salida.write(bytes) != bytes.size() || !salida.commit())
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el fichero!"));
}

} // namespace qvn
