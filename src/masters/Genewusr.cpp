/*
 * Maintains the single web user that belongs to the record the window is opened from.
 * FormCreateUsuarioWeb takes the user's code from the owner, narrows Table1 to it and starts a new
 * row when there is none. Handlers set in the constructor add the default category to a new row
 * and complete the alternative code before a save, each after the inherited step it extends. Two
 * added buttons put a generated access key in the row and open the confidential document's listing
 * for the user on screen.
 */
#include "Genewusr.h"

#include "Geneldwe.h"
#include "RegistroMaestros.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>

#include <QRandomGenerator>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace qvn {

TDeclaracionMaestro DeclaracionUsuariosWeb()
{
    // The text Normal is also written by the constructor's new-record handler, and SoloValores
    // limits the list to these two texts, so a change of wording has to be made in both places.
    return TMaestro("fGENEWUSR", "WEBUSER", "Maestro de Usuarios Web")
        .Clave("CodigoUsuarioWeb")
        .SinContador()
        .CierreSoloSinEdicion()
        .BarraAcciones("Panel3")
        .Tamano(560, 340)
        .Columna("CodigoUsuarioWeb", "Código Usuario Web")
        .Columna("ClaveAccesoWeb", "Clave Acceso")
        .Columna("Categoria", "Categoría",
                 {.Valores = {QStringLiteral("Administrador"), QStringLiteral("Normal")}, .SoloValores = true})
        .Columna("Configuracion", "Configuración", {.Alto = 80})
        .Columna("CodigoUsuarioWebAlt", "Código Alternativo")
        .Columna("NumeroReintentos", "N.Reintentos");
}

QString ClaveAccesoWebAleatoria()
{
    return QString::number(QRandomGenerator::system()->bounded(999999));
}

// The base constructor builds Table1, Panel3 and the field controls from the declaration, so the
// body only adjusts what exists. ClaveAccesoWeb must stay a declared column, because its control
// is used here without a check.
TfGENEWUSR::TfGENEWUSR(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // Opened modally over its owner's master.
    SetFormStyle(TFormStyle::fsNormal);
    pbImprimir_Documento = Add<TSpeedButton>(
        Panel3, QStringLiteral("pbImprimir_Documento"), TBounds{4, 4, 25, 25}, [this](TSpeedButton &s) {
            s.SetHint(QStringLiteral("Imprimir el Documento Confidencial del Usuario Web"));
            s.SetGlyph(Glifo(QStyle::SP_FileDialogDetailedView));
            s.SetOnClick([this](TComponent *Sender) { pbImprimir_DocumentoClick(Sender); });
        });
    TControl *clave = ControlCampo(QStringLiteral("ClaveAccesoWeb"));
    // The field gives up 170 pixels, 4 for the gap and 166 for the button, so the button ends
    // exactly where the field used to end.
    clave->SetWidth(clave->Width() - 170);
    pbGenerarClaveAcceso = Add<TSpeedButton>(
        clave->Widget()->parentWidget(), QStringLiteral("pbGenerarClaveAcceso"),
        TBounds{clave->Left() + clave->Width() + 4, clave->Top(), 166, clave->Height()}, [this](TSpeedButton &s) {
            s.SetCaption(QStringLiteral("Generar Clave de Acceso"));
            s.SetOnClick([this](TComponent *Sender) { pbGenerarClaveAccesoClick(Sender); });
        });
    // This and the two table handlers below call the base form's own handler themselves; without
    // those calls its steps would be lost.
    SetOnCreate([this](TComponent *Sender) { FormCreateUsuarioWeb(Sender); });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        Table1NewRecord(DataSet);
        Table1->FieldByName(QStringLiteral("Categoria"))->SetAsString(QStringLiteral("Normal"));
    });
    Table1->SetBeforePost([this](TDataSet *DataSet) {
        Table1BeforePost(DataSet);
        TField *alternativo = Table1->FieldByName(QStringLiteral("CodigoUsuarioWebAlt"));
        // Only an empty alternative code is filled: user W12 saved without one gets W12 in both
        // fields, while a typed code is kept.
        if (alternativo->AsString().isEmpty())
            alternativo->SetAsString(Table1->FieldByName(QStringLiteral("CodigoUsuarioWeb"))->AsString());
    });
}

void TfGENEWUSR::FormCreateUsuarioWeb(TComponent *Sender)
{
    CodigoUsuarioWeb = PropietarioFicha().CodigoUsuarioWeb;
    FormCreate(Sender);
    // The range and the fields below need an open table, so nothing more is done when it could not
    // be opened.
    if (!Table1->Active())
        return;
    // The key is for configurators' eyes only.
    const bool configurador =
        ModuloDatos && ModuloDatos->EsUsuarioConfigurador(SesionAplicacion.CodigoUsuario, QString());
    // The form layer hides every field named ClaveAcceso...: this one is shown, masked.
    if (auto *clave = dynamic_cast<TDBEdit *>(ControlCampo(QStringLiteral("ClaveAccesoWeb")))) {
        clave->setEchoMode(configurador ? QLineEdit::Normal : QLineEdit::Password);
        clave->SetVisible(true);
    }
    // Both ends of the range are the same code, so IsEmpty below tells that this user does not
    // exist, not that the whole table is empty.
    Table1->SetRange({CodigoUsuarioWeb}, {CodigoUsuarioWeb});
    if (Table1->IsEmpty()) {
        AgregarClick(this);
        // The row has to be inserted first: the code is written into the new row, which the user
        // can still cancel.
        Table1->FieldByName(QStringLiteral("CodigoUsuarioWeb"))->SetAsString(CodigoUsuarioWeb);
    }
}

void TfGENEWUSR::pbGenerarClaveAccesoClick(TComponent *)
{
    // A row already being edited or inserted keeps its state, and the key joins its pending
    // changes. Nothing is posted here.
    if (Table1->State() == TDataSetState::dsBrowse)
        Table1->Edit();
    Table1->FieldByName(QStringLiteral("ClaveAccesoWeb"))->SetAsString(ClaveAccesoWebAleatoria());
}

void TfGENEWUSR::pbImprimir_DocumentoClick(TComponent *)
{
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                                               QStringLiteral("Listado de Documento Confidencial "
                                                                              "de Usuario Web")))
        return;
    // The form has no owner, so the unique_ptr is what frees it, once ShowModal has returned.
    const std::unique_ptr<TfGENELDWE> listado(TForm::Create<TfGENELDWE>(nullptr));
    const QString codigo = Table1->FieldByName(QStringLiteral("CodigoUsuarioWeb"))->AsString();
    // Five characters are typed; the code set here is kept whole.
    for (TEdit *edit : {listado->DesdeUsuarioWeb, listado->HastaUsuarioWeb}) {
        // The limit is raised before the text is set: a code of eight characters gets a limit of
        // 8, one of three keeps 5. With the same code at both ends the listing opens on this user
        // alone.
        edit->SetMaxLength(std::max<int>(5, int(codigo.size())));
        edit->SetText(codigo);
    }
    listado->ShowModal();
}

} // namespace qvn
