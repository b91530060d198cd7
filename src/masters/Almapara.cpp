/*
 * Builds the form that edits the warehouse parameters row, and holds the defaults that the base
 * form receives. The constructor sets up two read-only list tables, then a general page and a
 * rates page whose controls are bound through DataSource1. Names tie the parts together: a field's
 * lookup control is called "Edit" plus the field name, and the switch handler finds the controls
 * it enables that way. That handler runs when the user picks a value in the "ControlAlmacenes"
 * combo and again when a row has been prepared, so the enabled state follows both.
 */
#include "Almapara.h"

#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <platform/ui/DBCtrls.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

// Built on the first call and shared afterwards, so the reference handed to the base constructor
// stays valid for the whole run. The texts must match the combo entries and the check box's
// "SI"/"NO" letter by letter. Parameters without a default here, such as PorcentajeMargenTarifa
// and the warehouses, are simply not in the list.
const TDefectosParametros &DefectosParametrosAlmacen()
{
    static const TDefectosParametros defectos{
        {QStringLiteral("ComposicionDisponible"),
         QStringLiteral("Stock + Pte.Fabricar + Pte.Recibir - Pte.Enviar - Res.Fabricar")},
        {QStringLiteral("MontajeAutomatico"), QStringLiteral("NO")},
        {QStringLiteral("CalcularCodigoEAN"), QStringLiteral("NO")},
        {QStringLiteral("ControlAlmacenes"), QStringLiteral("NO")},
        {QStringLiteral("ControlVersion"), QStringLiteral("NO")},
        {QStringLiteral("ControlNumeroLote"), QStringLiteral("NO")},
        {QStringLiteral("ControlUbicaciones"), QStringLiteral("NO")},
        {QStringLiteral("PrefijoNLote"), QStringLiteral("DOC")},
        {QStringLiteral("ContadorNLote"), 1},
        {QStringLiteral("AlertaStockArticulo"), QStringLiteral("Ninguna")},
        {QStringLiteral("TipoPrecioRecalculoTarifa"), QStringLiteral("Precio Medio")},
        {QStringLiteral("RecalculoTarifaAuto"), QStringLiteral("NO")},
    };
    return defectos;
}

// Each name serves twice: as a field of the parameters row and, with "Edit" in front, as the name
// of its lookup control. A name added here therefore needs both. AlmacenEntrada and the two
// locations are left out, so the switch never touches them.
const QStringList &AlmacenesControlados()
{
    static const QStringList campos{QStringLiteral("AlmacenProduccion"), QStringLiteral("AlmacenFabricacion"),
                                    QStringLiteral("AlmacenCalidad"), QStringLiteral("AlmacenSalida")};
    return campos;
}

// Each field gets one of two results: the first warehouse's code, or null. Control switched on
// with an empty PrimerAlmacen also ends in null, so no empty string is stored as a code. Values
// chosen earlier are overwritten either way, and the caller must have the row in edit state.
void AplicarControlAlmacenes(TDataSet *Tabla, bool ControlAlmacenes, const QString &PrimerAlmacen)
{
    for (const QString &campo : AlmacenesControlados()) {
        TField *f = Tabla->FieldByName(campo);
        if (ControlAlmacenes && !PrimerAlmacen.isEmpty())
            f->SetAsString(PrimerAlmacen);
        else
            f->Clear();
    }
}

// Publishes the handler under its text name and links to the base form's metaclass, so the name
// registered has to follow any renaming of the method.
const TMetaClass &TfALMAPARA::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfALMAPARA"), &TFormParametros::StaticMetaClass())
            .Method(QStringLiteral("EditControlAlmacenesChange"), &TfALMAPARA::EditControlAlmacenesChange);
    return meta;
}

// The order matters: the list tables and their sources must exist before the lookups that receive
// their pointers, and EditControlAlmacenes must be set before its signal is connected.
TfALMAPARA::TfALMAPARA(TComponent *AOwner)
    : TFormParametros(AOwner, QStringLiteral("fALMAPARA"), QStringLiteral("Parámetros de Almacén"),
                      QStringLiteral("PARAALMA"), DefectosParametrosAlmacen())
{
    // Creates a list table and its data source, and stores both in the members passed by
    // reference.
    const auto lista = [this](const char *Tabla, const char *Nombre, TQVNTable *&Destino, TQVNDataSource *&Fuente) {
        Destino = Add<TQVNTable>(QString::fromLatin1(Nombre), [Tabla](TQVNTable &t) {
            t.SetDatabaseName(AliasDatabase);
            t.SetTableName(QString::fromLatin1(Tabla));
            t.SetReadOnly(true);
        });
        // Dropping the five letters of "Tabla" gives the source's name: "TablaAlmacenes" becomes
        // "DSAlmacenes". Destino is captured by value here, so the table has to be assigned first.
        Fuente = Add<TQVNDataSource>(QStringLiteral("DS") + QString::fromLatin1(Nombre).mid(5),
                                     [Destino](TQVNDataSource &d) { d.SetDataSet(Destino); });
    };
    lista("NALMACEN", "TablaAlmacenes", TablaAlmacenes, DSAlmacenes);
    lista("UBICCION", "TablaUbicaciones", TablaUbicaciones, DSUbicaciones);

    const QStringList siNo{QStringLiteral("SI"), QStringLiteral("NO")};
    TTabSheet *general = NuevaPagina(QStringLiteral("TabSheetGeneral"), QStringLiteral("General"));
    // The sixteen entries are every combination of the four optional terms around "Stock" (2 x 2 x
    // 2 x 2), down to "Stock" alone.
    Lista(general, QStringLiteral("ComposicionDisponible"), QStringLiteral("Composición Cálculo del Disponible"), 0, 0,
          {QStringLiteral("Stock + Pte.Fabricar"), QStringLiteral("Stock + Pte.Fabricar + Pte.Recibir"),
           QStringLiteral("Stock + Pte.Fabricar - Pte.Enviar"), QStringLiteral("Stock + Pte.Fabricar - Res.Fabricar"),
           QStringLiteral("Stock + Pte.Fabricar + Pte.Recibir - Pte.Enviar"),
           QStringLiteral("Stock + Pte.Fabricar + Pte.Recibir - Res.Fabricar"),
           QStringLiteral("Stock + Pte.Fabricar - Pte.Enviar - Res.Fabricar"),
           QStringLiteral("Stock + Pte.Fabricar + Pte.Recibir - Pte.Enviar - Res.Fabricar"),
           QStringLiteral("Stock + Pte.Recibir"), QStringLiteral("Stock + Pte.Recibir - Pte.Enviar"),
           QStringLiteral("Stock + Pte.Recibir - Res.Fabricar"),
           QStringLiteral("Stock + Pte.Recibir - Pte.Enviar - Res.Fabricar"), QStringLiteral("Stock - Pte.Enviar"),
           QStringLiteral("Stock - Pte.Enviar - Res.Fabricar"), QStringLiteral("Stock - Res.Fabricar"),
           QStringLiteral("Stock")});
    Lista(general, QStringLiteral("MontajeAutomatico"), QStringLiteral("Montaje Automático"), 0, 1,
          {QStringLiteral("SI"), QStringLiteral("NO"), QStringLiteral("AUTO")});
    Lista(general, QStringLiteral("CalcularCodigoEAN"), QStringLiteral("Calcular Código EAN"), 0, 2, siNo);
    EditControlAlmacenes =
        Lista(general, QStringLiteral("ControlAlmacenes"), QStringLiteral("Control Almacenes"), 0, 3, siNo);
    // Qt emits activated only for a choice made by the user, not when code changes the combo;
    // RegistroPreparado covers the row being shown.
    QObject::connect(EditControlAlmacenes, &QComboBox::activated, this,
                     [this] { EditControlAlmacenesChange(EditControlAlmacenes); });
    Lista(general, QStringLiteral("ControlVersion"), QStringLiteral("Control Versión"), 0, 4, siNo);
    Lista(general, QStringLiteral("ControlNumeroLote"), QStringLiteral("Control Número Lote"), 0, 5, siNo);
    Lista(general, QStringLiteral("ControlUbicaciones"), QStringLiteral("Control Ubicaciones"), 0, 6, siNo);
    TDBComboBox *prefijo =
        Lista(general, QStringLiteral("PrefijoNLote"), QStringLiteral("Contador N.Lote Movimientos Entrada"), 0, 7,
              {QStringLiteral("DOC"), QStringLiteral("DOC:6"), QStringLiteral("DOC:4"), QStringLiteral("DOC:0"),
               QStringLiteral("DOC/LIN"), QStringLiteral("DOC:6/LIN"), QStringLiteral("DOC:4/LIN"), QString()},
              false);
    // The combo, the "+" and the counter share one cell. With a width of 200 the combo takes 0 to
    // 100, the label starts at 104 and the edit at 116 with a width of 84, ending at 200 like the
    // other controls.
    const TBounds sitioPrefijo = Sitio(0, 7);
    prefijo->setFixedWidth(sitioPrefijo.Width / 2);
    Add<TLabel>(general, QStringLiteral("LabelMas"),
                {sitioPrefijo.Left + sitioPrefijo.Width / 2 + 4, sitioPrefijo.Top + 3, 10, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("+")); });
    Add<TDBEdit>(general, QStringLiteral("EditContadorNLote"),
                 {sitioPrefijo.Left + sitioPrefijo.Width / 2 + 16, sitioPrefijo.Top, sitioPrefijo.Width / 2 - 16, 21},
                 [this](TDBEdit &e) {
                     e.SetDataSource(DataSource1);
                     e.SetDataField(QStringLiteral("ContadorNLote"));
                 });
    Lista(general, QStringLiteral("AlertaStockArticulo"), QStringLiteral("Alerta Stock Artículos"), 0, 8,
          {QStringLiteral("Ninguna"), QStringLiteral("Sin Stock"), QStringLiteral("Bajo Minimo"),
           QStringLiteral("Punto Pedido")});

    // The order of the entries is the order of the rows in the right-hand column. The titles carry
    // accents and are read as UTF-8.
    const struct
    {
        const char *campo, *titulo;
        bool ubicacion;
    } derecha[] = {{"AlmacenSalida", "Almacén de Salida", false},
                   {"AlmacenProduccion", "Almacén C. de Producción", false},
                   {"AlmacenFabricacion", "Almacén de Fabricación", false},
                   {"AlmacenCalidad", "Almacén de Calidad", false},
                   {"AlmacenEntrada", "Almacén de Entrada", false},
                   {"UbicacionEntrada", "Ubicación de Entrada", true},
                   {"UbicacionSalida", "Ubicación de Salida", true}};
    int fila = 0;
    // A location is looked up by Ubicacion and shown by Descripcion; a warehouse by Codigo and
    // Nombre.
    for (const auto &d : derecha)
        Busqueda(general, QString::fromLatin1(d.campo), QString::fromUtf8(d.titulo), fila++,
                 d.ubicacion ? DSUbicaciones : DSAlmacenes,
                 d.ubicacion ? QStringLiteral("Ubicacion") : QStringLiteral("Codigo"),
                 d.ubicacion ? QStringLiteral("Descripcion") : QStringLiteral("Nombre"));

    TTabSheet *tarifas = NuevaPagina(QStringLiteral("TabSheetTarifas"), QStringLiteral("Tarifas"));
    Lista(tarifas, QStringLiteral("TipoPrecioRecalculoTarifa"), QStringLiteral("Tipo Precio Recálculo Tarifas"), 0, 0,
          {QStringLiteral("Precio Medio"), QStringLiteral("Precio Compra"), QStringLiteral("Precio Standard")});
    Add<TDBCheckBox>(tarifas, QStringLiteral("EditRecalculoTarifaAuto"), Sitio(0, 1), [this](TDBCheckBox &c) {
        c.SetCaption(QStringLiteral("Recálculo de Tarifas Automático"));
        c.SetDataSource(DataSource1);
        c.SetDataField(QStringLiteral("RecalculoTarifaAuto"));
        // The field stores text, so both states need their value; "NO" is also the default.
        c.SetValueChecked(QStringLiteral("SI"));
        c.SetValueUnchecked(QStringLiteral("NO"));
    });
    Etiqueta(tarifas, QStringLiteral("PorcentajeMargenTarifa"), QStringLiteral("% Margen por Defecto"), 0, 2);
    Add<TDBEdit>(tarifas, QStringLiteral("EditPorcentajeMargenTarifa"), Sitio(0, 2), [this](TDBEdit &e) {
        e.SetDataSource(DataSource1);
        e.SetDataField(QStringLiteral("PorcentajeMargenTarifa"));
    });
}

// Places a label and a lookup in the right-hand column (1) at row Fila. The control stores the
// list's Clave in Campo and displays Resultado. Its name, "Edit" plus Campo, is what
// EditControlAlmacenesChange searches for.
TDBLookupComboBox *TfALMAPARA::Busqueda(TTabSheet *Pagina, const QString &Campo, const QString &Titulo, int Fila,
                                        TQVNDataSource *Lista, const QString &Clave, const QString &Resultado)
{
    Etiqueta(Pagina, Campo, Titulo, 1, Fila);
    return Add<TDBLookupComboBox>(Pagina, QStringLiteral("Edit") + Campo, Sitio(1, Fila), [&](TDBLookupComboBox &l) {
        l.SetDataSource(DataSource1);
        l.SetDataField(Campo);
        l.SetListSource(Lista);
        l.SetKeyField(Clave);
        l.SetListField(Resultado);
    });
}

// Gives the base form the warehouse module's own parameters data set, or null while that module
// does not exist.
TDataSet *TfALMAPARA::TablaModulo() const
{
    return MDAlmacen ? MDAlmacen->Parametros : nullptr;
}

// A closed or empty table gives an empty code, which leads to null fields in
// AplicarControlAlmacenes. Although const, it moves the cursor of TablaAlmacenes, which the
// warehouse lookups share, to the first row.
QString TfALMAPARA::PrimerAlmacen() const
{
    if (!TablaAlmacenes->Active() || TablaAlmacenes->IsEmpty())
        return {};
    TablaAlmacenes->First();
    return TablaAlmacenes->FieldByName(QStringLiteral("Codigo"))->AsString();
}

// Reads the combo's text, where anything but exactly "SI" counts as off. The lookups are enabled
// or disabled in every case, but the fields are written only while the row is being edited, so
// just viewing a row leaves its data alone. With "SI" and a first warehouse "01", all four fields
// become "01"; with "NO" they become null.
void TfALMAPARA::EditControlAlmacenesChange(TComponent *)
{
    const bool controla = EditControlAlmacenes->Text() == u"SI";
    // The cast also skips a name that finds no component, since casting null gives null.
    for (const QString &campo : AlmacenesControlados())
        if (auto *control = dynamic_cast<QWidget *>(FindComponent(QStringLiteral("Edit") + campo)))
            control->setEnabled(controla);
    if (Editando())
        AplicarControlAlmacenes(Table1, controla, controla ? PrimerAlmacen() : QString());
}

} // namespace qvn
