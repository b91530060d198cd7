/*
 * Edits the order module's parameters on the base window's single row: plain choices on one page,
 * the payment gateway's settings on another and its error texts on a third. The settings live as
 * Key=Value lines in one field, CfgTPVVirtual. The page shows a masked copy of them in a read-only
 * memo, and a double click opens an editor on the real text. MostrarCfgTPVVirtual must run after
 * each change of that field made here, because the memo is not bound to it.
 */
#include "Pedipara.h"

#include "EditorSecretos.h"

#include <genew/configuracion/ParametrosGenerales.h>
#include <genew/data/Encriptacion.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <orders/MDPedidos.h>
#include <platform/ui/DBCtrls.h>

#include <QEvent>

namespace qvn {

namespace {

// The gateway's keys, in the editor's order, with the value each offers; the
// service addresses are the installation's to set, and a key without a
// proposal gets no drop-down.
const struct
{
    const char *Clave;
    const char *Propuesta;
} ClavesTPV[] = {
    {"URLServicioWeb", ""}, {"URLServicioWebConsultas", ""}, {"ClaveSecreta", ""},
    {"ClaveSHA256", ""},    {"CodigoComercio", ""},          {"Moneda", "978"},
    {"Terminal", "1"},      {"TipoTransaccion", "F"},        {"CaducidadEnlace", ""},
    {"CodigoFPago", ""},
};

} // namespace

// Built once, on the first call. Each value must be one of the items its list offers in the
// constructor, or the drop-down could not show it. AgregarPrecioAEspec has a list but no default,
// so a new row leaves it unset.
const TDefectosParametros &DefectosParametrosPedidos()
{
    static const TDefectosParametros defectos{
        {QStringLiteral("Series"), QStringLiteral("NO")},
        {QStringLiteral("SituacionPedido"), QStringLiteral("Pendiente")},
        {QStringLiteral("CfgDescripcionPedido"), QStringLiteral("Descripcion+DescripcionAmpliada")},
    };
    return defectos;
}

// One line per key with nothing after the equals sign, as in Terminal=, joined by CR LF in the
// table's order. The editor takes it as its defaults.
QString PlantillaConfiguracionTPV()
{
    QStringList lineas;
    for (const auto &c : ClavesTPV)
        lineas << QString::fromLatin1(c.Clave) + u'=';
    return lineas.join(QStringLiteral("\r\n"));
}

// Keys with a proposal give a line such as Moneda=978 or Terminal=1; the others are left out
// altogether.
QString OpcionesConfiguracionTPV()
{
    QStringList lineas;
    for (const auto &c : ClavesTPV)
        if (*c.Propuesta)
            lineas << QString::fromLatin1(c.Clave) + u'=' + QString::fromLatin1(c.Propuesta);
    return lineas.join(QStringLiteral("\r\n"));
}

const TMetaClass &TfPEDIPARA::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPEDIPARA"), &TFormParametros::StaticMetaClass())
            .Method(QStringLiteral("EditCfgTPVVirtualDblClick"), &TfPEDIPARA::EditCfgTPVVirtualDblClick);
    return meta;
}

// The base class receives the table's name and the defaults, and creates Table1 and DataSource1
// before the pages here are added. The lists find their fields by name, so these names must match
// the table's columns.
TfPEDIPARA::TfPEDIPARA(TComponent *AOwner)
    : TFormParametros(AOwner, QStringLiteral("fPEDIPARA"), QStringLiteral("Parámetros de Dozazaz az Edovari"),
                      QStringLiteral("PARAPEDI"), DefectosParametrosPedidos())
{
    TTabSheet *general = NuevaPagina(QStringLiteral("TabSheetGeneral"), QStringLiteral("General"));
    const QStringList siNo{QStringLiteral("SI"), QStringLiteral("NO")};
    Lista(general, QStringLiteral("Series"), QStringLiteral("Series"), 0, 0, siNo);
    Lista(general, QStringLiteral("SituacionPedido"), QStringLiteral("Situación Pedido por defecto"), 0, 1,
          {QStringLiteral("Previsto"), QStringLiteral("Pendiente"), QStringLiteral("Terminado")});
    Lista(general, QStringLiteral("CfgDescripcionPedido"), QStringLiteral("Descripción Impreso Pedido"), 0, 2,
          {QStringLiteral("Descripcion"), QStringLiteral("DescripcionAmpliada"),
           QStringLiteral("Descripcion+DescripcionAmpliada")});
    Lista(general, QStringLiteral("AgregarPrecioAEspec"), QStringLiteral("Agregar Precio a Especificaciones"), 0, 3,
          siNo);

    TTabSheet *tpv = NuevaPagina(QStringLiteral("TabSheetTPVVirtual"), QStringLiteral("Configuración TPV Virtual"));
    // A plain memo instead of a bound one: a bound control would show the stored text of the
    // field, not the masked copy.
    EditCfgTPVVirtual = Add<TMemo>(tpv, QStringLiteral("EditCfgTPVVirtual"), TAlign::alClient, [](TMemo &m) {
        m.SetReadOnly(true);
        m.SetHint(QStringLiteral("Haga doble click para editar los valores de configuración"));
    });
    // Qt delivers a scroll area's mouse events to its viewport, so a filter on the memo itself
    // would not see the double click.
    EditCfgTPVVirtual->viewport()->installEventFilter(this);
    TTabSheet *errores = NuevaPagina(QStringLiteral("TabSheetErroresTPV"), QStringLiteral("Errores TPV Virtual"));
    EditErroresTPVVirtual =
        Add<TDBMemo>(errores, QStringLiteral("EditErroresTPVVirtual"), TAlign::alClient, [this](TDBMemo &m) {
            m.SetDataSource(DataSource1);
            m.SetDataField(QStringLiteral("ErroresTPVVirtual"));
        });
    // Settings typed before secrets were kept encrypted are encrypted at the next save.
    Table1->SetBeforePost([](TDataSet *DataSet) {
        // Runs at each post of Table1, the one that creates the first row included. The field is
        // rewritten only when CifrarSecretosMemo returns true, with the text it left in memo.
        TField *campo = DataSet->FieldByName(QStringLiteral("CfgTPVVirtual"));
        QString memo = campo->AsString();
        if (CifrarSecretosMemo(memo, ClavesSecretasTPV()))
            campo->SetAsString(memo);
    });
}

TDataSet *TfPEDIPARA::TablaModulo() const
{
    // While the order module is not running this is nullptr, and the base FormClose then skips its
    // refresh.
    return MDPedidos ? MDPedidos->Parametros : nullptr;
}

bool TfPEDIPARA::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonDblClick && Watched == EditCfgTPVVirtual->viewport()) {
        EditCfgTPVVirtualDblClick(EditCfgTPVVirtual);
        // The event stops here, so the memo does not also treat the double click as a selection of
        // text. Every other event goes on to the base class.
        return true;
    }
    return TFormParametros::eventFilter(Watched, Event);
}

void TfPEDIPARA::MostrarCfgTPVVirtual()
{
    // A closed table or a missing column shows an empty page instead of raising an error.
    TField *campo = Table1->Active() ? Table1->FindField(QStringLiteral("CfgTPVVirtual")) : nullptr;
    EditCfgTPVVirtual->SetText(campo ? EnmascararSecretos(campo->AsString(), ClavesSecretasTPV()) : QString());
}

void TfPEDIPARA::EditCfgTPVVirtualDblClick(TComponent *)
{
    if (!Table1->Active() || Table1->ReadOnly())
        return;
    // A row already in edit is used as it is. When Edit fails the editor does not open, since its
    // result could not be written back.
    if (!Editando()) {
        try {
            Table1->Edit();
        } catch (const std::exception &) {
            return;
        }
    }
    TField *campo = Table1->FieldByName(QStringLiteral("CfgTPVVirtual"));
    QString memo = campo->AsString();
    // The editor works on memo, a copy, so giving up in it leaves the field as it was. The row
    // stays in edit, and the window's own buttons settle it.
    if (!EditarRegistroINISecretos(memo, {.Defectos = PlantillaConfiguracionTPV(),
                                          .Titulo = QStringLiteral("Opciones"),
                                          .Opciones = OpcionesConfiguracionTPV(),
                                          .Parametros = {},
                                          .Secretos = ClavesSecretasTPV()}))
        return;
    // The field goes first, because the display is rebuilt from it. The change reaches the
    // database only when the window saves.
    campo->SetAsString(memo);
    MostrarCfgTPVVirtual();
}

} // namespace qvn
