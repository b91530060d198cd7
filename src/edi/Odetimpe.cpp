/*
 * Takes one EDI order file through a fixed chain of steps: open, translate, import, generate
 * orders, print. The buttons carry the state of that chain, since each step enables the next and
 * disables those that no longer hold. Importing yields the message numbers in importados_, which
 * the grid, the order generation and both listings work from. The grid shows a memory copy of the
 * stored lines, filled again after importing and after generating. Opening or translating drops
 * that copy and the numbers, so nothing from an earlier message can be generated by mistake. The
 * syntax found in the file, norma_, decides which configurations the filter lets through.
 */
#include "Odetimpe.h"

#include "ImportacionPedidosEDI.h"
#include "MDOdette.h"
#include "ParametrosListadosMensajes.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/EleccionArchivo.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSource.h>
#include <platform/data/Field.h>
#include <platform/os/Paths.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// Acts as the opening parameter: it must be set before the form is created, because FormCreate
// looks at it once and chooses its starting state by it.
QString FicheroMensajeImportar;

namespace {

// The grid's columns: title, field, width, and the field's type and size.
struct TColumnaImportacion
{
    // Titulo may hold accents and is read as UTF-8, while Campo is plain ASCII and is read as
    // Latin-1. Campo must match both the dataset field and the key in the rows of
    // LineasMensajesImportados.
    const char *Titulo, *Campo;
    int Ancho;
    TFieldType Tipo;
    // Length of a text field; the date, integer and BCD columns leave it at 0.
    int Tamano;
};
// This one table drives the dataset's fields, the grid's columns and the copying of each line, so
// a column is added or renamed here alone. NumeroRegistro is also looked up by name when the grid
// is drawn.
const TColumnaImportacion ColumnasImportacion[] = {
    {"Dir.Envío", "CodigoDireccionEnvio", 60, TFieldType::ftString, 10},
    {"Su Pedido", "SuPedido", 90, TFieldType::ftString, 30},
    {"C.Alternativo", "CodigoAlternativo", 90, TFieldType::ftString, 30},
    {"C.Artículo", "CodigoArticulo", 90, TFieldType::ftString, 30},
    {"C.Pedida", "Cantidad", 70, TFieldType::ftBCD, 0},
    {"F.Entrega", "FechaEntrega", 75, TFieldType::ftDateTime, 0},
    {"U.Albarán", "UltimoAlbaran", 60, TFieldType::ftInteger, 0},
    {"Nº Registro", "NumeroRegistro", 70, TFieldType::ftInteger, 0},
    {"Tipo Entrega", "TipoEntrega", 60, TFieldType::ftString, 20},
    {"Situación Programa", "SituacionPrograma", 60, TFieldType::ftString, 20},
    {"Descripción Artículo", "DescripcionArticulo", 200, TFieldType::ftString, 40},
    {"F.U.Albarán", "FechaUltimoAlbaran", 75, TFieldType::ftDateTime, 0},
    {"C.U.Albarán", "CantidadUltimoAlbaran", 70, TFieldType::ftBCD, 0},
    {"Lin.Registro", "LineaRegistro", 60, TFieldType::ftInteger, 0},
    {"Observaciones", "Observaciones", 200, TFieldType::ftString, 255},
};

} // namespace

// Lists the handlers that can be found by name. Others, such as pbImprimirClick, are wired in the
// constructor and are not entered here.
const TMetaClass &TfODETIMPE::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfODETIMPE"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfODETIMPE::FormCreate)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfODETIMPE::BuscarDatosDBEdit)
            .Method(QStringLiteral("pbAplicar3_TraducirClick"), &TfODETIMPE::pbAplicar3_TraducirClick)
            .Method(QStringLiteral("pbImportarClick"), &TfODETIMPE::pbImportarClick)
            .Method(QStringLiteral("pbGenerar_PedidosClick"), &TfODETIMPE::pbGenerar_PedidosClick);
    return meta;
}

TfODETIMPE::TfODETIMPE(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fODETIMPE"))
{
    SetCaption(QStringLiteral("Importación de Mensajes EDI de Pedidos de Cliente"));
    SetClientSize(780, 460);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    Cliente = Add<TQVNTable>(QStringLiteral("Cliente"));
    Cliente->SetDatabaseName(AliasDatabase);
    Cliente->SetTableName(QStringLiteral("CLIENTE"));
    Cfgedi = Add<TQVNTable>(QStringLiteral("Cfgedi"));
    Cfgedi->SetDatabaseName(AliasDatabase);
    Cfgedi->SetTableName(QStringLiteral("CFGEDI"));
    // Setting the handler does not start the filtering. It takes effect when
    // pbExaminar_CarpetaMensajesRecibidosClick turns Filtered on, once norma_ is known.
    Cfgedi->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) { CfgediFilterRecord(DataSet, Accept); });
    DataSourceCfgedi = Add<TDataSource>(QStringLiteral("DataSourceCfgedi"));
    DataSourceCfgedi->SetDataSet(Cfgedi);

    PanelCabecera =
        Add<TPanel>(this, QStringLiteral("PanelCabecera"), TAlign::alTop, [](TPanel &p) { p.SetHeight(150); });
    const auto etiqueta = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        Add<TLabel>(PanelCabecera, QString::fromLatin1(Nombre), Limites,
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    const auto edit = [this](const char *Nombre, TBounds Limites, bool SoloLectura) {
        return Add<TEdit>(PanelCabecera, QString::fromLatin1(Nombre), Limites,
                          [&](TEdit &e) { e.SetReadOnly(SoloLectura); });
    };
    const auto memo = [this](const char *Nombre, TBounds Limites) {
        return Add<TMemo>(PanelCabecera, QString::fromLatin1(Nombre), Limites, [](TMemo &m) { m.SetReadOnly(true); });
    };
    etiqueta("LabelFichero", "Fichero del Mensaje EDI de Pedidos de Cliente", {8, 4, 400, 16});
    EditNombreFicheroMensajeEDI = edit("EditNombreFicheroMensajeEDI", {8, 20, 560, 21}, false);
    etiqueta("LabelConfiguracion", "Configuración del Traductor del Mensaje", {8, 46, 300, 16});
    EditConfiguracionMensaje =
        Add<TDBLookupComboBox>(PanelCabecera, QStringLiteral("EditConfiguracionMensaje"), TBounds{8, 62, 300, 21});
    // The user sees Descripcion, but the value that Configuracion returns and MDOdette receives is
    // Codigo.
    EditConfiguracionMensaje->SetKeyField(QStringLiteral("Codigo"));
    EditConfiguracionMensaje->SetListField(QStringLiteral("Descripcion"));
    EditConfiguracionMensaje->SetListSource(DataSourceCfgedi);
    etiqueta("LabelNumero", "Nº Mensaje", {320, 46, 120, 16});
    EditNumeroMensaje = memo("EditNumeroMensaje", {320, 62, 140, 48});
    etiqueta("LabelFecha", "Fecha", {466, 46, 100, 16});
    EditFechaMensaje = memo("EditFechaMensaje", {466, 62, 100, 48});
    etiqueta("LabelFormato", "Formato", {574, 46, 80, 16});
    EditFormatoMensaje = edit("EditFormatoMensaje", {574, 62, 80, 21}, true);
    etiqueta("LabelSuProveedor", "Su Proveedor", {660, 46, 100, 16});
    EditSuProveedorMensaje = edit("EditSuProveedorMensaje", {660, 62, 100, 21}, true);
    etiqueta("LabelCliente", "Cliente", {8, 112, 60, 16});
    EditCodigoCliente = edit("EditCodigoCliente", {8, 126, 60, 21}, false);
    EditNombreCliente = edit("EditNombreCliente", {72, 126, 300, 21}, true);
    // Double click searches for a customer, and leaving the box looks up the name for whatever
    // code was typed.
    EditCodigoCliente->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    EditCodigoCliente->SetOnExit([this](TComponent *Sender) { EditCodigoClienteExit(Sender); });

    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    // Manejador is a pointer to a member function, called on this form. The click lambda copies it
    // because it lives on after this helper has returned; a reference to the argument would
    // dangle.
    const auto boton = [this](const char *Nombre, const char *Texto, const char *Ayuda, int x,
                              void (TfODETIMPE::*Manejador)(TComponent *)) {
        return Add<TButton>(PanelControl, QString::fromLatin1(Nombre), TBounds{x, 4, 100, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbExaminar_CarpetaMensajesRecibidos =
        boton("pbExaminar_CarpetaMensajesRecibidos", "&Abrir", "Abrir un fichero de mensaje de la carpeta de recibidos",
              4, &TfODETIMPE::pbExaminar_CarpetaMensajesRecibidosClick);
    pbAplicar3_Traducir =
        boton("pbAplicar3_Traducir", "&Traducir", "Traducir el mensaje", 108, &TfODETIMPE::pbAplicar3_TraducirClick);
    pbImportar = boton("pbImportar", "&Importar", "Importar el mensaje", 212, &TfODETIMPE::pbImportarClick);
    pbGenerar_Pedidos =
        boton("pbGenerar_Pedidos", "&Generar Pedidos", "Generar Registros de Pedido de Cliente en ZembroERP", 316,
              &TfODETIMPE::pbGenerar_PedidosClick);
    pbImprimir =
        boton("pbImprimir", "Imprimir", "Imprimir documento de mensaje EDI", 420, &TfODETIMPE::pbImprimirClick);
    pbImprimir2_Comparativo =
        boton("pbImprimir2_Comparativo", "Comparativo", "Imprimir mensaje EDI comparativo con pedidos", 524,
              &TfODETIMPE::pbImprimir2_ComparativoClick);
    pbSalir = boton("pbSalir", "&Salir", "Salir sin listar", 628, &TfODETIMPE::pbSalirClick);

    // Only the field definitions are made here. The dataset holds no rows and is not open until
    // LeerLineasImportadas calls CreateDataSet.
    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"));
    for (const TColumnaImportacion &c : ColumnasImportacion)
        ClientDataSet1->AddFieldDef(QString::fromLatin1(c.Campo), c.Tipo, c.Tamano);
    DataSource1 = Add<TDataSource>(QStringLiteral("DataSource1"));
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect);
        g.SetReadOnly(true);
    });
    // DataSource1 has no dataset yet, so the grid stays empty until an import links ClientDataSet1
    // to it.
    DBGrid1->SetDataSource(DataSource1);
    QStringList columnas;
    // Each column becomes one line of title, field and width, such as "Su Pedido,SuPedido,90".
    // Comma and line break are the separators, so neither may appear in a title.
    for (const TColumnaImportacion &c : ColumnasImportacion)
        columnas << QString::fromUtf8(c.Titulo) + u',' + QString::fromLatin1(c.Campo) + u',' + QString::number(c.Ancho);
    AgregarColumnasDBGrid(columnas.join(u'\n'), DBGrid1);
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

// The form starts in one of two states. Without a preset file the user begins with the open
// button; with one, that step is skipped and translation is ready at once.
void TfODETIMPE::FormCreate(TComponent *)
{
    AbrirTablasForm(this);
    Desenlazar();
    // The open and exit buttons are left out of this list, so they remain usable.
    for (TButton *b : {pbAplicar3_Traducir, pbImportar, pbGenerar_Pedidos, pbImprimir, pbImprimir2_Comparativo})
        b->setEnabled(false);
    norma_.clear();
    importados_.clear();
    if (FicheroMensajeImportar.isEmpty()) {
        // At this point the box holds the folder of received messages, not a file. The translate
        // button stays disabled until a file has been picked.
        EditNombreFicheroMensajeEDI->SetText(
            bd::Valor(QStringLiteral("SELECT TOP 1 UbicacionDELINS FROM PARAODET"), {}, bd::SiHayTabla()).toString());
        EditNombreFicheroMensajeEDI->SetFocus();
        return;
    }
    EditNombreFicheroMensajeEDI->SetText(FicheroMensajeImportar);
    // The syntax argument is empty because norma_ is worked out only when a file is opened by
    // hand; here the lookup has just the file and the message kind to go by.
    if (MDOdette)
        SetConfiguracion(
            MDOdette->GetCodigoConfiguracionEDI(FicheroMensajeImportar, QStringLiteral("Pedidos"), {}, {}, {}));
    // Emptied so that the next form created does not start on the same file again.
    FicheroMensajeImportar.clear();
    pbExaminar_CarpetaMensajesRecibidos->setEnabled(false);
    pbAplicar3_Traducir->setEnabled(true);
    pbAplicar3_Traducir->SetFocus();
}

void TfODETIMPE::FormClose(TComponent *, TCloseAction &Action)
{
    // Closing destroys the form, so a pointer kept to it is no longer valid afterwards.
    Action = TCloseAction::caFree;
}

void TfODETIMPE::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfODETIMPE::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void TfODETIMPE::BuscarDatosDBEdit(TComponent *Sender)
{
    if (Sender != EditCodigoCliente)
        return;
    // Through the registered search, which answers the chosen row's key values, the code first.
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (!busqueda)
        return;
    const QString codigo = VariantATexto(busqueda->BuscarDato(QStringLiteral("CLIENTE"), 0, {}));
    if (!codigo.isEmpty()) {
        EditCodigoCliente->SetText(codigo);
        // Setting the text does not move the focus, so the exit handler is called directly to
        // bring in the customer's name.
        EditCodigoClienteExit(Sender);
    }
}

void TfODETIMPE::EditCodigoClienteExit(TComponent *)
{
    bool ok = false;
    // Spaces around the number are accepted, but the rest must be a whole number: " 12 " looks up
    // customer 12, while "12a" empties the name without a query and leaves the typed code in
    // place.
    const int codigo = EditCodigoCliente->Text().trimmed().toInt(&ok);
    EditNombreCliente->SetText(
        ok ? bd::Valor(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {codigo}, bd::SiHayTabla())
                 .toString()
           : QString());
}

void TfODETIMPE::CfgediFilterRecord(TDataSet *DataSet, bool &Accept)
{
    // Runs per configuration row while the filter is on and uses the value norma_ has at that
    // moment, so norma_ must be set before filtering starts.
    Accept = ConfiguracionPedidosAdmitida(norma_, DataSet->FieldByName(QStringLiteral("FormatoMensaje"))->AsString(),
                                          DataSet->FieldByName(QStringLiteral("TipoMensaje"))->AsString());
}

QString TfODETIMPE::Configuracion() const
{
    return EditConfiguracionMensaje->KeyValue().toString();
}

void TfODETIMPE::SetConfiguracion(const QString &Codigo)
{
    // A code that is not in the list gives index -1, which leaves no configuration chosen. The
    // entry must therefore be visible through the filter before it is selected.
    EditConfiguracionMensaje->setCurrentIndex(EditConfiguracionMensaje->findData(Codigo));
}

void TfODETIMPE::Desenlazar()
{
    // The grid is unlinked first, so it is no longer reading the dataset when that closes and
    // loses its rows.
    DataSource1->SetDataSet(nullptr);
    ClientDataSet1->Close();
}

void TfODETIMPE::pbExaminar_CarpetaMensajesRecibidosClick(TComponent *)
{
    // The old message is dropped before the file dialog appears, so cancelling still leaves an
    // empty form, with the former file name kept. The print buttons are not touched, but their
    // handlers return when importados_ is empty.
    pbImportar->setEnabled(false);
    pbGenerar_Pedidos->setEnabled(false);
    Desenlazar();
    importados_.clear();
    for (TEdit *e : {EditFormatoMensaje, EditSuProveedorMensaje, EditCodigoCliente, EditNombreCliente})
        e->SetText({});
    EditNumeroMensaje->SetText({});
    EditFechaMensaje->SetText({});
    const QString recibidos =
        bd::Valor(QStringLiteral("SELECT TOP 1 UbicacionDELINS FROM PARAODET"), {}, bd::SiHayTabla()).toString();
    const QString archivo =
        ElegirArchivo(ModuloDatos->OpenDialog1, QStringLiteral("Seleccione el Archivo EDI de Pedido de Cliente"),
                      QStringLiteral("Todos los Archivos (*.*)|*.*"), recibidos);
    if (archivo.isEmpty())
        return;
    EditNombreFicheroMensajeEDI->SetText(archivo);
    // A static call, so the syntax is recognised even when MDOdette does not exist. It comes first
    // because the lookup and the filter below depend on it.
    norma_ = TMDOdette::GetNormaEDIConfigClientePedidos(archivo);
    if (norma_ == u"DESCONOCIDO") {
        MensajeAviso(QStringLiteral("El fichero del mensaje EDI no tiene un formato conocido de pedido"));
        // The name of the rejected file stays visible, but it cannot be translated; another file
        // has to be opened.
        pbAplicar3_Traducir->setEnabled(false);
        return;
    }
    // An empty answer, also the result when there is no data module, leads to the fallback by
    // syntax below.
    QString configuracion =
        MDOdette ? MDOdette->GetCodigoConfiguracionEDI(archivo, QStringLiteral("Pedidos"), norma_, {}, {}) : QString();
    if (configuracion.isEmpty()) {
        // The configurations of the file's syntax are offered, the first one chosen.
        Cfgedi->SetFiltered(true);
        configuracion = PrimeraConfiguracionPedidos(norma_);
    }
    SetConfiguracion(configuracion);
    pbAplicar3_Traducir->setEnabled(true);
}

// Translating again starts the later steps afresh: earlier imported numbers and lines are
// forgotten here before the new header is read.
void TfODETIMPE::pbAplicar3_TraducirClick(TComponent *)
{
    pbImportar->setEnabled(false);
    pbGenerar_Pedidos->setEnabled(false);
    Desenlazar();
    importados_.clear();
    if (!MDOdette)
        return;
    const TCabeceraMensajeEDI cabecera =
        MDOdette->MostrarMensaje(Configuracion(), PortablePath(EditNombreFicheroMensajeEDI->Text()));
    EditNumeroMensaje->SetText(cabecera.NumerosMensaje);
    EditFechaMensaje->SetText(cabecera.FechasMensaje);
    EditFormatoMensaje->SetText(cabecera.FormatoMensaje);
    EditSuProveedorMensaje->SetText(cabecera.SuProveedorMensaje);
    EditCodigoCliente->SetText(cabecera.CodigoCliente);
    EditNombreCliente->SetText(cabecera.NombreCliente);
    // Importing needs message number, date, format, customer code and customer name. A header with
    // code 125 but no name found keeps the button disabled; a missing supplier does not matter.
    pbImportar->setEnabled(!cabecera.NumerosMensaje.isEmpty() && !cabecera.FechasMensaje.isEmpty() &&
                           !cabecera.FormatoMensaje.isEmpty() && !cabecera.CodigoCliente.isEmpty() &&
                           !cabecera.NombreCliente.isEmpty());
    pbSalir->SetFocus();
}

// Shared by importing and generating. The copy is rebuilt from nothing each time, so rows never
// double up and values changed by the generation show in the grid.
void TfODETIMPE::LeerLineasImportadas()
{
    ClientDataSet1->Close();
    ClientDataSet1->CreateDataSet();
    for (const QVariantMap &linea : LineasMensajesImportados(importados_)) {
        ClientDataSet1->Append();
        // A field missing from the line gives an invalid QVariant rather than an error, so a wrong
        // column name would show as an empty column.
        for (const TColumnaImportacion &c : ColumnasImportacion)
            ClientDataSet1->FieldByName(QString::fromLatin1(c.Campo))
                ->SetValue(linea.value(QString::fromLatin1(c.Campo)));
        ClientDataSet1->Post();
    }
    // Appending leaves the cursor on the last row; this puts the grid back at the top.
    ClientDataSet1->First();
}

void TfODETIMPE::pbImportarClick(TComponent *)
{
    if (!MDOdette)
        return;
    // The answer is text with one message number per line, since a file can hold several messages.
    // The customer code is taken from the box, so a code changed after translating is the one
    // used.
    importados_ = LineasDeTexto(MDOdette->ImportarMensaje(
        Configuracion(), PortablePath(EditNombreFicheroMensajeEDI->Text()), EditCodigoCliente->Text()));
    LeerLineasImportadas();
    // Linked once the rows are in, so on a first import the grid does not follow each Append.
    DataSource1->SetDataSet(ClientDataSet1);
    pbGenerar_Pedidos->setEnabled(true);
    pbImprimir->setEnabled(true);
    pbImprimir2_Comparativo->setEnabled(true);
    pbSalir->SetFocus();
}

void TfODETIMPE::pbGenerar_PedidosClick(TComponent *)
{
    QString respuesta;
    // "NO" is the proposed answer, and only an exact "SI" goes on; anything else leaves orders and
    // buttons unchanged.
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de actualizar los pedidos con este mensaje EDI ?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI" || !MDOdette)
        return;
    // Messages are processed in the order they were imported. The const view keeps Qt from
    // detaching, and so copying, the list during the loop.
    for (const QString &numero : std::as_const(importados_))
        MDOdette->GenerarPedidosDeCliente(numero);
    // Read again so that lines which now have a register number are drawn in the marked colour.
    LeerLineasImportadas();
    // All three steps are closed so that this message is not generated twice from here. Going on
    // takes another file, and if the form began with a preset one the open button is disabled too,
    // leaving printing and exit.
    pbAplicar3_Traducir->setEnabled(false);
    pbImportar->setEnabled(false);
    pbGenerar_Pedidos->setEnabled(false);
}

void TfODETIMPE::pbImprimirClick(TComponent *)
{
    if (importados_.isEmpty())
        return;
    // The listing takes its range from these globals, so they are set before it is opened.
    // Imported numbers 101, 102 and 103 give the range 101 to 103; a single message gives the same
    // number at both ends.
    DesdeNumeroMensajeListado = importados_.first();
    HastaNumeroMensajeListado = importados_.last();
    AbrirProgramaAutorizado(QStringLiteral("Listado de Documento de Mensaje EDI de Pedido de Cliente"),
                            QStringLiteral("fODETLDEL"), QStringLiteral("Create"));
}

void TfODETIMPE::pbImprimir2_ComparativoClick(TComponent *)
{
    if (importados_.isEmpty())
        return;
    // The first and last messages imported make the range, the first one's date the window.
    DesdeNumeroMensajeComparativo = importados_.first();
    HastaNumeroMensajeComparativo = importados_.last();
    // One date serves the whole range: messages after the first do not influence it, even when
    // theirs differ.
    FechaMensajeComparativo =
        bd::Valor(QStringLiteral("SELECT FechaMensaje FROM DELINS WHERE NumeroMensaje = ?"), {importados_.first()})
            .toDateTime();
    AbrirProgramaAutorizado(QStringLiteral("Listado Comparativo de Mensajes EDI con Pedidos"),
                            QStringLiteral("fODETLDCP"), QStringLiteral("Create"));
}

void TfODETIMPE::pbSalirClick(TComponent *)
{
    // Goes through FormClose, whose caFree then destroys the form.
    Close();
}

void TfODETIMPE::DBGrid1DrawColumnCell(TComponent *, const QRect &Rect, int DataCol, TColumn *Column, unsigned State)
{
    // The open check comes first because the field can only be read from an open dataset with a
    // row. An empty register number reads as 0, so lines without an order get no drawing from
    // here.
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty() ||
        ClientDataSet1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger() == 0)
        return;
    // A line already turned into an order line.
    DBGrid1->Canvas().Font().SetColor(ColorMejorado(QColor(0xFF, 0x00, 0x00)));
    // The cell is drawn again with the new font colour; changing the colour alone would not alter
    // what is on the screen.
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

} // namespace qvn
