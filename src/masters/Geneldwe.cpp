/*
 * Prints the web users of a range of codes through a temporary table that belongs to the print
 * engine. The click handler refuses to start during another listing or without a format, then
 * calls Listado. Listado sets the print options, creates the engine and its table, and hands
 * Imprimir a block that copies the rows of WEBUSER. The access key is masked during the copy
 * unless the session's user is a configurator, so the print works from rows already masked.
 */
#include "Geneldwe.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// The text gives one line to each field, with its position, name, type and size, and a last line
// for the primary index on the user code. The rows are filled by copying fields that match those
// of WEBUSER, so a field renamed here would no longer receive its value.
QString EstructuraDocumentoUsuarioWeb()
{
    return QStringLiteral("Tabla Temporal\r\n/C/1/CodigoUsuarioWeb/ftString/30/*/\r\n"
                          "/C/2/ClaveAccesoWeb/ftString/255/\r\n/C/3/Categoria/ftString/20/\r\n"
                          "/C/4/Configuracion/ftMemo/10/\r\n/I/1/<Primary>/CodigoUsuarioWeb");
}

const TMetaClass &TfGENELDWE::StaticMetaClass()
{
    // Built once, at the first call, and linked to the parent's description. The two handlers are
    // registered under their names as text, so a renamed method needs its text changed as well.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENELDWE"), &TFormListadoDocumento::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENELDWE::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfGENELDWE::pbListarClick);
    return meta;
}

TfGENELDWE::TfGENELDWE(TComponent *AOwner) : TFormListadoDocumento(AOwner, QStringLiteral("fGENELDWE"))
{
    SetCaption(QStringLiteral("Listado de Documento Confidencial de Usuario Web"));
    // Shown modally over the web-user window.
    SetFormStyle(TFormStyle::fsNormal);
    SetClientSize(440, 190);
    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 260,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    pbListar->SetHint(QStringLiteral("Listar por impresora o visualizar en pantalla"));
    pbSalir->SetHint(QStringLiteral("Salir sin listar"));
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);
    // CrearRangos receives the addresses of the two edit pointers and returns the height at which
    // the next control can go. It must run before the loop and the check box below, which use
    // those results.
    const int y =
        CrearRangos(panel, 270, {{"UsuarioWeb", "Código Usuario Web", &DesdeUsuarioWeb, &HastaUsuarioWeb, 5}});
    // User codes are text, so they are aligned to the left.
    for (TEdit *edit : {DesdeUsuarioWeb, HastaUsuarioWeb})
        edit->setAlignment(Qt::AlignLeft);
    VisualizacionPrevia =
        Add<TCheckBox>(panel, QStringLiteral("VisualizacionPrevia"), TBounds{8, y + 8, 200, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Visualización Previa"));
            c.SetChecked(true);
        });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfGENELDWE::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // Loads the formats of this kind into the choice that FormatoElegido reads when the user
    // lists.
    CargarFormatos(QStringLiteral("Doc.Usuario Web"), {}, {});
}

void TfGENELDWE::pbListarClick(TComponent *)
{
    // A second click while a listing is running is ignored, so two listings never run at once from
    // this window.
    if (Listando())
        return;
    if (FormatoElegido().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        return;
    }
    // The object needs a name: it lives to the end of the method and so spans the whole of
    // Listado, even if that leaves by an exception. An unnamed one would be gone before the
    // listing began.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    Listado();
}

void TfGENELDWE::Listado()
{
    // The preview choice and the format are set before the engine is made and do not go through
    // its members, so they must be assigned again for each listing.
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    // If the temporary table cannot be created, the method ends before printing and the engine is
    // released with its pointer.
    if (!CreacionTablaOK(*motor->Temporal, EstructuraDocumentoUsuarioWeb(), SesionAplicacion.CodigoUsuario))
        return;
    motor->ImpresoraIncondicional = ImpresoraIncondicional();
    // Made anew for each listing and dropped with the print engine: the keys copied do not outlive the print.
    TQVNTable &temporal = *motor->Temporal;
    // The key is for configurators' eyes only, on paper as on the screen.
    const bool configurador =
        ModuloDatos && ModuloDatos->EsUsuarioConfigurador(SesionAplicacion.CodigoUsuario, QString());
    // The block uses the engine's table and configurador by reference, so it must run before this
    // method returns and must not be kept for later.
    Imprimir(*motor, [&] {
        TQVNTable usuarios(nullptr);
        usuarios.SetTableName(QStringLiteral("WEBUSER"));
        if (!AperturaTablaOK(usuarios))
            return;
        // The range is set after the table has opened, and the copy below then walks only the
        // users inside it.
        usuarios.SetRange({DesdeUsuarioWeb->Text()}, {HastaUsuarioWeb->Text()});
        for (usuarios.First(); !usuarios.Eof(); usuarios.Next()) {
            // Append stands outside the try because Cancel, in the handler below, is meant for a
            // row that has been started.
            temporal.Append();
            try {
                TModuloDatos::CopiaCamposCoincidentes(&usuarios, &temporal, QString());
                // Without a data module the user does not count as a configurator, so the key is
                // masked.
                if (!configurador) {
                    TField *clave = temporal.FieldByName(QStringLiteral("ClaveAccesoWeb"));
                    // Each character becomes an asterisk, so "abcd" is printed as "****". The
                    // change is made in the temporary row before it is posted; the user's own
                    // record in WEBUSER is not altered.
                    clave->SetAsString(QString(clave->AsString().size(), u'*'));
                }
                temporal.Post();
            } catch (const std::exception &) {
                // A row that cannot be posted is left out of the document.
                temporal.Cancel();
            }
        }
    });
}

} // namespace qvn
