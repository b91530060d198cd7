/*
 * Builds a dialog that pairs CENTRO codes with their names for four roles of one customer. The
 * constructor creates the controls row by row from the Roles table and wires their events. Showing
 * the form fills the rows where the customer's centres leave a single candidate; after that, a
 * double click searches for a centre and leaving a code box looks its name up. ClienteOmision
 * feeds each of these queries, so it has to be set before the form is shown. Component names tie a
 * row together, from creation to the later lookups.
 */
#include "Factface.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

using namespace ventas;

namespace {

// Codigo and Nombre are component names: the constructor gives them to the edits, and FormShow and
// nombreDe find the edits by them. Etiqueta is the visible label, while Rol is compared with the
// TipoRol column and must match the stored text exactly. A null Aviso marks a role that may be
// left blank without a warning.
struct TRol
{
    const char *Codigo, *Nombre, *Etiqueta, *Rol, *Aviso;
};
// The four roles, top to bottom; the proposing body may stay empty.
const TRol Roles[] = {
    {"EditOficinaContable", "EditNombreOficinaContable", "Oficina Contable", "01-Oficina Contable",
     "Debe rellanar el dato de Oficina Contable"},
    {"EditOrganoGestor", "EditNombreOrganoGestor", "Organo Gestor", "02-Organo Gestor",
     "Debe rellanar el dato de Organo Gestor"},
    {"EditUnidadTramitadora", "EditNombreUnidadTramitadora", "Unidad Tramitadora", "03-Unidad Tramitadora",
     "Debe rellanar el dato de Unidad Tramitadora"},
    {"EditOrganoProponente", "EditNombreOrganoProponente", "Organo Proponente", "04-Organo Proponente", nullptr},
};

} // namespace

const TMetaClass &TfFACTFACE::StaticMetaClass()
{
    // Built on the first call and shared by later ones. The strings are the names under which the
    // methods are registered, so renaming a method means changing its string too.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfFACTFACE"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfFACTFACE::FormCreate)
                                       .Method(QStringLiteral("FormShow"), &TfFACTFACE::FormShow)
                                       .Method(QStringLiteral("BuscarDatosDBEdit"), &TfFACTFACE::BuscarDatosDBEdit);
    return meta;
}

TfFACTFACE::TfFACTFACE(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFACTFACE"))
{
    SetCaption(QStringLiteral("Generación y Envío de Factura-e"));
    SetClientSize(470, 262);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Holds the addresses of the member pointers, which are still unset here; the loop writes each
    // new edit through them. The rows must keep the order of Roles, because the same index picks
    // the names and the label.
    TEdit **edits[][2] = {{&EditOficinaContable, &EditNombreOficinaContable},
                          {&EditOrganoGestor, &EditNombreOrganoGestor},
                          {&EditUnidadTramitadora, &EditNombreUnidadTramitadora},
                          {&EditOrganoProponente, &EditNombreOrganoProponente}};
    for (int i = 0; i < 4; ++i) {
        // Rows start at 12, 42, 72 and 102, so the last edit ends at 123, above the first option
        // at 136.
        const int y = 12 + i * 30;
        Add<TLabel>(this, QStringLiteral("Label%1").arg(i + 1), {8, y + 3, 120, 16},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Roles[i].Etiqueta)); });
        *edits[i][0] = Add<TEdit>(this, QString::fromLatin1(Roles[i].Codigo), {130, y, 100, 21}, [&](TEdit &e) {
            e.SetTabOrder(i * 2);
            e.SetMaxLength(20);
        });
        // The names are shown, greyed and out of the tab chain.
        *edits[i][1] = Add<TEdit>(this, QString::fromLatin1(Roles[i].Nombre), {236, y, 226, 21}, [&](TEdit &e) {
            e.SetReadOnly(true);
            e.SetEnabled(false);
            e.setFocusPolicy(Qt::NoFocus);
        });
        (*edits[i][0])->SetOnDblClick([this](TComponent *Sender) { EditCentroDblClick(Sender); });
        (*edits[i][0])->SetOnExit([this](TComponent *Sender) { EditCentroExit(Sender); });
    }
    Esquemav32 = Add<TRadioButton>(this, QStringLiteral("Esquemav32"), {130, 136, 330, 18}, [](TRadioButton &r) {
        r.SetCaption(QStringLiteral("Esquema de factura electrónica v3.2."));
    });
    Esquemav321 = Add<TRadioButton>(this, QStringLiteral("Esquemav321"), {130, 156, 330, 18}, [](TRadioButton &r) {
        r.SetCaption(QStringLiteral("Esquema de factura electrónica v3.2.1."));
    });
    Esquemav322 = Add<TRadioButton>(this, QStringLiteral("Esquemav322"), {130, 176, 330, 18}, [](TRadioButton &r) {
        r.SetCaption(QStringLiteral("Esquema de factura electrónica v3.2.2."));
        // One schema starts checked, so the caller finds a choice even if the user touches none of
        // the options.
        r.SetChecked(true);
    });
    pbEnviar_GeneraYEnviaFacturae =
        Add<TButton>(this, QStringLiteral("pbEnviar_GeneraYEnviaFacturae"), {296, 204, 80, 25}, [](TButton &b) {
            b.SetCaption(QStringLiteral("&Enviar"));
            b.SetHint(QStringLiteral("Generar y Enviar Factura-e"));
            // The button has no click handler here: the modal result alone tells the caller to go
            // on, against mrCancel from the exit button.
            b.SetModalResult(mrYes);
        });
    pbSalir = Add<TButton>(this, QStringLiteral("pbSalir"), {382, 204, 80, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetHint(QStringLiteral("Salir sin listar"));
        b.SetModalResult(mrCancel);
    });
    pbSalir->SetOnClick([this](TComponent *Sender) { pbSalirClick(Sender); });
    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom,
                                 [](TStatusBar &s) { s.SetSimplePanel(true); });
    CentroAdministrativo = Add<TQVNTable>(QStringLiteral("CentroAdministrativo"), [](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("CENTRO"));
    });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
    // caFree has the form destroyed on closing, so no pointer to it should be kept for later use.
    SetOnClose([this](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
}

void TfFACTFACE::FormCreate(TComponent *Sender)
{
    // Falls back to the form itself when called without a sender.
    AbrirTablasForm(Sender ? Sender : this);
    ServiciosFormularios().ConfigurarForm(*this, {});
}

void TfFACTFACE::FormShow(TComponent *)
{
    // Runs before the customer test, so a form without a customer still gets its appearance.
    ServiciosFormularios().ConfigurarAspecto(*this);
    if (ClienteOmision == 0)
        return;
    // The customer is bound first because its placeholder comes first; a condition adds its own
    // placeholder and value after it.
    const auto centro = [&](const QString &Condicion, const QVariantList &Valores) {
        return bd::Filas(QStringLiteral("SELECT CodigoCentro, Nombre FROM CENTRO WHERE CodigoCliente = ?") + Condicion,
                         QVariantList{ClienteOmision} + Valores);
    };
    const QList<QVariantMap> todos = centro({}, {});
    // With a single centre, its code and name go into all four rows, whatever its TipoRol. With
    // three centres, two of role 01 and one of role 02, only the second row is filled: the first
    // has two candidates and the others none.
    for (int i = 0; i < 4; ++i) {
        // One centre serves every role; otherwise the only centre of each role.
        const QList<QVariantMap> delRol =
            todos.size() == 1 ? todos : centro(QStringLiteral(" AND TipoRol = ?"), {QString::fromUtf8(Roles[i].Rol)});
        if (delRol.size() != 1)
            continue;
        dynamic_cast<TEdit *>(FindComponent(QString::fromLatin1(Roles[i].Codigo)))
            ->SetText(delRol.first().value(QStringLiteral("CodigoCentro")).toString());
        dynamic_cast<TEdit *>(FindComponent(QString::fromLatin1(Roles[i].Nombre)))
            ->SetText(delRol.first().value(QStringLiteral("Nombre")).toString());
    }
}

void TfFACTFACE::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfFACTFACE::FormKeyPress(TComponent *, QChar &Key)
{
    // Enter acts as Tab when the user's setting asks for it. Clearing Key stops the character from
    // being handled further, and moving the focus also triggers the exit handler of a code box.
    if (Key == QLatin1Char('\r') && EstadoTeclado.IntroComoTabulador) {
        Key = QChar();
        SelectNext();
    }
}

// Finds the name edit paired with a code edit through the component name, and gives null for other
// components. Both callers use the result directly, so they must stay wired to the four code edits
// only.
TEdit *TfFACTFACE::nombreDe(TComponent *Codigo) const
{
    for (const TRol &rol : Roles)
        if (Codigo->Name() == QLatin1String(rol.Codigo))
            return dynamic_cast<TEdit *>(FindComponent(QString::fromLatin1(rol.Nombre)));
    return nullptr;
}

void TfFACTFACE::EditCentroDblClick(TComponent *Sender)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (!busqueda)
        return;
    // The filter is passed as text, so the integer customer number is written into it. It limits
    // the search to this customer's centres; a null answer leaves both boxes untouched.
    const QVariant elegido = busqueda->BuscarDatoFiltrado(
        QStringLiteral("CENTRO"), 0, QStringLiteral("(CodigoCliente = ") + QString::number(ClienteOmision) + u')', {});
    if (elegido.isNull())
        return;
    // The chosen key can have several parts, which the record lookup takes as one text joined by
    // semicolons.
    const QStringList clave = elegido.toStringList();
    const QStringList valores =
        ModuloDatos
            ->MirarRegistroSinTabla(QStringLiteral("CENTRO"), clave.join(u';'), QStringLiteral("CodigoCentro;Nombre"))
            .toStringList();
    // Both requested fields are needed; a shorter list means there is no record to show.
    if (valores.size() < 2)
        return;
    static_cast<TEdit *>(Sender)->SetText(valores[0]);
    nombreDe(Sender)->SetText(valores[1]);
}

void TfFACTFACE::EditCentroExit(TComponent *Sender)
{
    auto *codigo = static_cast<TEdit *>(Sender);
    if (codigo->Text().isEmpty()) {
        // Only roles with an Aviso warn. The message is the whole reaction: the handler then
        // returns without a lookup.
        for (const TRol &rol : Roles)
            if (Sender->Name() == QLatin1String(rol.Codigo) && rol.Aviso)
                MensajeAviso(QString::fromUtf8(rol.Aviso));
        return;
    }
    // The key is customer and then code: customer 15 with code A7 looks up "15;A7", so a code
    // belonging to another customer is not matched.
    const QStringList valores =
        ModuloDatos
            ->MirarRegistroSinTabla(QStringLiteral("CENTRO"), QString::number(ClienteOmision) + u';' + codigo->Text(),
                                    QStringLiteral("CodigoCentro;Nombre"))
            .toStringList();
    if (valores.size() >= 2)
        nombreDe(Sender)->SetText(valores[1]);
}

void TfFACTFACE::pbSalirClick(TComponent *)
{
    // Set before Close, so that code run by the closing already finds it.
    Accion = QStringLiteral("Salir");
    Close();
}

} // namespace qvn
