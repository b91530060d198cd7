/*
 * Connects to a customer's FTP mailbox, downloads its messages, lists them and starts their
 * import, and uploads outgoing files. The customer code loads the mailbox data into the connection
 * fields, and each connection is built from those fields, so what the user changes there counts.
 * Downloaded messages are shown through a temporary table that is emptied and filled again on each
 * listing. Import and access work on the current row of that table, driving the import dialog and
 * the message master. The three upload pages share one routine that sends the file and then moves
 * it to the folder of sent files. The customer handler must be wired before the form is created,
 * and the temporary table must exist before the first listing.
 */
#include "Odetcftp.h"

#include "MDOdette.h"
#include "Odetcgne.h"
#include "Odetdeli.h"
#include "Odetimpe.h"
#include "Odetlalb.h"
#include "Odetlavi.h"
#include "Odetldcp.h"
#include "Odetldel.h"
#include "Odetleti.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/EleccionArchivo.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ParametrosEDI.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/Field.h>
#include <platform/os/Paths.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QFile>
#include <QFileInfo>

namespace qvn {

namespace {

// One column per line: title, field and width. The fields must exist in EstructuraTemporal, and
// the same text serves to build the grid and to restore it.
const QString ColumnasBuzonFTP =
    QStringLiteral("Procesado,Procesado,60\nFechas Mensaje,FechasMensaje,80\nNúmero Buzón,NumeroBuzon,90\n"
                   "Números Mensaje,NumerosMensaje,110\nFormato,FormatoMensaje,60\nNombre Archivo,NombreArchivo,260\n"
                   "Su Proveedor,SuProveedorMensaje,80\nCliente,CodigoCliente,50\nNombre,NombreCliente,160\n"
                   "Cliente Mensaje,ClienteMensaje,90");
const QString FiltroSubidaFTP =
    QStringLiteral("Archivos EDI (*.EDI)|*.EDI|Archivos EDI (*.SND)|*.SND|Archivos de Datos "
                   "(*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*");
const QString FalloCargaFTP = QStringLiteral("¡ La carga del mensaje no se ha podido realizar!");

// The column name is joined into the statement as text, so it must be a fixed name of the program
// and not something the user typed.
QString CampoParametrosEDI(const QString &Campo)
{
    return bd::Valor(QStringLiteral("SELECT TOP 1 ") + Campo + QStringLiteral(" FROM PARAODET"), {}, bd::SiHayTabla())
        .toString();
}

} // namespace

// Makes the forms of this module available by name. It must run before they are opened:
// pbImportarClick and pbAccederClick ask for "fODETIMPE" and "fODETDELI" by these same texts.
void RegistrarFormsBuzonFTP()
{
    RegistrarClaseForm(QStringLiteral("fODETCFTP"), ClaseForm<TfODETCFTP>());
    RegistrarClaseForm(QStringLiteral("fODETIMPE"), ClaseForm<TfODETIMPE>());
    RegistrarMaestro<TfODETDELI>(DeclaracionMensajesEDI);
    RegistrarClaseForm(QStringLiteral("fODETLDEL"), ClaseForm<TfODETLDEL>());
    RegistrarClaseForm(QStringLiteral("fODETLDCP"), ClaseForm<TfODETLDCP>());
    RegistrarClaseForm(QStringLiteral("fODETCGNE"), ClaseForm<TfODETCGNE>());
    RegistrarClaseForm(QStringLiteral("fODETLAVI"), ClaseForm<TfODETLAVI>());
    RegistrarClaseForm(QStringLiteral("fODETLALB"), ClaseForm<TfODETLALB>());
    RegistrarClaseForm(QStringLiteral("fODETLETI"), ClaseForm<TfODETLETI>());
}

// The fields here must agree with those assigned in pbVisualizarClick and with ColumnasBuzonFTP.
// The primary key puts Procesado first, so the rows are grouped by that state and then ordered by
// date. FechaMensaje1 is a real date for the order, whereas FechasMensaje is the text shown in the
// grid.
const QString TfODETCFTP::EstructuraTemporal = QStringLiteral(
    "Tabla Temporal\r\n/C/1/Procesado/ftString/2/*/\r\n/C/2/FechaMensaje1/ftDateTime/0/*/\r\n"
    "/C/3/NumeroBuzon/ftString/20/*\r\n/C/4/NumerosMensaje/ftString/40/*\r\n/C/5/FormatoMensaje/ftString/10/\r\n"
    "/C/6/SuProveedorMensaje/ftString/20/\r\n/C/7/CodigoCliente/ftInteger/0/\r\n/C/8/NombreCliente/ftString/40/\r\n"
    "/C/9/ClienteMensaje/ftString/20/\r\n/C/10/NombreArchivo/ftString/200/\r\n/C/11/FechasMensaje/ftString/40/\r\n"
    "/I/1/<Primary>/Procesado;FechaMensaje1;NumeroBuzon;NumerosMensaje");

// Publishes the methods that can be called by name. The text must match the name callers use:
// renaming a method in the class alone does not change it. The static object is built once, on the
// first call.
const TMetaClass &TfODETCFTP::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfODETCFTP"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfODETCFTP::FormCreate)
                                       .Method(QStringLiteral("pbConectarClick"), &TfODETCFTP::pbConectarClick)
                                       .Method(QStringLiteral("pbImportarClick"), &TfODETCFTP::pbImportarClick)
                                       .Method(QStringLiteral("BuscarDatosDBEdit"), &TfODETCFTP::BuscarDatosDBEdit);
    return meta;
}

TfODETCFTP::TfODETCFTP(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fODETCFTP"))
{
    SetCaption(QStringLiteral("Consulta del Buzón FTP"));
    SetClientSize(800, 480);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    PanelConexion =
        Add<TPanel>(this, QStringLiteral("PanelConexion"), TAlign::alTop, [](TPanel &p) { p.SetHeight(112); });
    const auto etiqueta = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        Add<TLabel>(PanelConexion, QString::fromLatin1(Nombre), Limites,
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    const auto edit = [this](const char *Nombre, TBounds Limites) {
        return Add<TEdit>(PanelConexion, QString::fromLatin1(Nombre), Limites);
    };
    // The inner set-up lambda runs at once and may use references, but the click handler stays
    // with the button, so it copies Manejador.
    const auto boton = [this](QWidget *Padre, const char *Nombre, const char *Texto, const char *Ayuda, TBounds Limites,
                              void (TfODETCFTP::*Manejador)(TComponent *)) {
        return Add<TButton>(Padre, QString::fromLatin1(Nombre), Limites, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    etiqueta("LabelCliente", "Cliente", {8, 8, 60, 16});
    EditCodigoCliente = edit("EditCodigoCliente", {8, 24, 60, 21});
    EditNombreCliente = edit("EditNombreCliente", {72, 24, 250, 21});
    EditNombreCliente->SetReadOnly(true);
    etiqueta("LabelHost", "Host ftp", {8, 50, 150, 16});
    EditHost = edit("EditHost", {8, 66, 150, 21});
    etiqueta("LabelUsuario", "Usuario", {162, 50, 90, 16});
    EditUsuario = edit("EditUsuario", {162, 66, 90, 21});
    etiqueta("LabelClave", "Clave", {256, 50, 90, 16});
    EditClave = edit("EditClave", {256, 66, 90, 21});
    EditClave->SetPasswordChar(u'*');
    etiqueta("LabelPuerto", "Puerto", {350, 50, 50, 16});
    EditPuerto = edit("EditPuerto", {350, 66, 50, 21});
    pbConectar = boton(PanelConexion, "pbConectar", "&Conectar", "Conectar con el buzón FTP", {408, 22, 90, 25},
                       &TfODETCFTP::pbConectarClick);
    pbDesconectar = boton(PanelConexion, "pbDesconectar", "&Desconectar", "Desconectar del buzón FTP",
                          {408, 64, 90, 25}, &TfODETCFTP::pbDesconectarClick);
    Memo1 = Add<TMemo>(PanelConexion, QStringLiteral("Memo1"), TBounds{506, 4, 286, 104},
                       [](TMemo &m) { m.SetReadOnly(true); });
    // Wired in the constructor so that the handler is already in place when FormCreate sets the
    // code of the customer it was opened for.
    EditCodigoCliente->SetOnChange([this](TComponent *Sender) { EditCodigoClienteChange(Sender); });
    EditCodigoCliente->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });

    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alTop,
                                     [](TPageControl &p) { p.SetHeight(70); });
    // Builds an upload page with its file box, its browse button and its upload button. The box is
    // returned through the reference and the other two as a pair, which each call below ties to
    // its members.
    const auto pagina = [&](const char *Nombre, const char *Texto, const char *Fichero, TEdit *&EditFichero,
                            const char *Subir, const char *TextoSubir, void (TfODETCFTP::*Manejador)(TComponent *)) {
        auto *hoja = Add<TTabSheet>(PageControl1, QString::fromLatin1(Nombre), TAlign::alClient,
                                    [&](TTabSheet &t) { t.SetCaption(QString::fromUtf8(Texto)); });
        EditFichero = Add<TEdit>(hoja, QString::fromLatin1(Fichero), TBounds{8, 8, 560, 21});
        // Nombre + 3 skips "Pag", so "PagAVIEXP" gives the button "pbExaminarAVIEXP".
        // pbExaminarClick recognises the page by that ending, so a page name must keep the
        // three-letter prefix and the message name.
        boton(hoja, (QByteArray("pbExaminar") + (Nombre + 3)).constData(), "Examinar", "Examinar", {574, 6, 80, 25},
              &TfODETCFTP::pbExaminarClick);
        auto *subir = boton(hoja, Subir, TextoSubir, TextoSubir, {660, 6, 120, 25}, Manejador);
        return std::pair{hoja, subir};
    };
    std::tie(PagORDRSP, pbSubirORDRSP) =
        pagina("PagORDRSP", "Respuesta Pedidos (ORDRSP)", "EditFicheroORDRSP", EditFicheroORDRSP, "pbSubirORDRSP",
               "Subir Resp.Pedido", &TfODETCFTP::pbSubirORDRSPClick);
    std::tie(PagAVIEXP, pbSubirAVIEXP) =
        pagina("PagAVIEXP", "Albaranes (AVIEXP/DESADV)", "EditFicheroAVIEXP", EditFicheroAVIEXP, "pbSubirAVIEXP",
               "Subir Albarán", &TfODETCFTP::pbSubirAVIEXPClick);
    std::tie(PagINVOIC, pbSubirINVOIC) =
        pagina("PagINVOIC", "Facturas (INVOIC)", "EditFicheroINVOIC", EditFicheroINVOIC, "pbSubirINVOIC",
               "Subir Factura", &TfODETCFTP::pbSubirINVOICClick);

    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    pbVisualizar = boton(PanelControl, "pbVisualizar", "Visualizar", "Listar Mensajes", {4, 4, 80, 25},
                         &TfODETCFTP::pbVisualizarClick);
    pbImportar = boton(PanelControl, "pbImportar", "Importar", "Importar Mensaje Seleccionado", {88, 4, 80, 25},
                       &TfODETCFTP::pbImportarClick);
    pbAcceder = boton(PanelControl, "pbAcceder", "Acceder", "Acceso al Mensaje DELINS/DELFOR Importado",
                      {172, 4, 80, 25}, &TfODETCFTP::pbAccederClick);
    pbRefrescar = boton(PanelControl, "pbRefrescar", "Refrescar", "Refrescar todas las tablas", {256, 4, 80, 25},
                        &TfODETCFTP::pbRefrescarClick);
    pbSalir = boton(PanelControl, "pbSalir", "&Salir", "Salir", {340, 4, 80, 25}, &TfODETCFTP::pbSalirClick);

    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"));
    Temporal->SetDatabaseName(AliasDatabase);
    // The grid reaches Temporal through DataSource1. The table has no structure yet at this point;
    // FormCreate gives it one.
    DataSource1->SetDataSet(Temporal);
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        // The grid is for choosing a row only: whole rows are selected and nothing is typed into
        // it.
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
    });
    DBGrid1->SetDataSource(DataSource1);
    AgregarColumnasDBGrid(ColumnasBuzonFTP, DBGrid1);

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    AgregarItemMenu(*this, *PopupMenu1, QStringLiteral("FiltrarRegistros1"), QStringLiteral("&Filtrar Registros..."),
                    [this](TComponent *Sender) { FiltrarRegistros1Click(Sender); });
    AgregarItemsFiltroValor(*this, *PopupMenu1,
                            [this](TComponent *Sender) { FiltrarRegistrosporValorIgualAClick(Sender); },
                            {.Atajos = true});
    AgregarItemMenu(*this, *PopupMenu1, QStringLiteral("N1"), QStringLiteral("-"), {});
    AgregarItemMenu(*this, *PopupMenu1, QStringLiteral("RestaurarConfiguracinOriginalRejilla1"),
                    QStringLiteral("&Restaurar Configuración Original Rejilla"),
                    [this](TComponent *Sender) { RestaurarConfiguracinOriginalRejilla1Click(Sender); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

// Prepares the window in the order its parts need: the customer, the proposed upload paths, the
// layout of the grid and finally the temporary table. No message is listed until the user
// connects, refreshes or presses Visualizar.
void TfODETCFTP::FormCreate(TComponent *)
{
    AbrirTablasForm(this);
    // Port 21 is the standard FTP control port. LeerBuzonFTPCliente's data does not touch this
    // box, so a port typed by the user survives a change of customer.
    EditPuerto->SetText(QStringLiteral("21"));
    // ClienteFTP is how another window says which customer to open with. It is used once and set
    // back to 0, so that a later opening does not start with the same customer.
    if (ClienteFTP != 0) {
        EditCodigoCliente->SetText(QString::number(ClienteFTP));
        ClienteFTP = 0;
    }
    EditFicheroORDRSP->SetText(CampoParametrosEDI(QStringLiteral("UbicacionORDRSP")));
    EditFicheroAVIEXP->SetText(CampoParametrosEDI(QStringLiteral("UbicacionAVIEXP")));
    EditFicheroINVOIC->SetText(CampoParametrosEDI(QStringLiteral("UbicacionINVOIC")));
    PageControl1->SetActivePage(PagORDRSP);
    AplicarConfiguracionGrid(Name(), DBGrid1);
    // The user's code is passed along with the structure when the temporary table is created.
    CreacionTablaOK(*Temporal, EstructuraTemporal, SesionAplicacion.CodigoUsuario);
}

// Drops the connection first, in case the window is closed with one open, and keeps the layout of
// the grid while its columns still exist.
void TfODETCFTP::FormClose(TComponent *, TCloseAction &Action)
{
    IdFTP1.Desconectar();
    Action = TCloseAction::caFree;
    GuardarConfiguracionGrid(Name(), DBGrid1);
    // The window is closing in any case, so a failure to close the temporary table must not stop
    // it.
    try {
        Temporal->Close();
    } catch (const std::exception &) {
    }
}

void TfODETCFTP::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    TeclaConsulta(*this, Key, Shift, {.Aplicar = [] {}, .Rejilla = DBGrid1, .Menu = PopupMenu1});
}

void TfODETCFTP::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void TfODETCFTP::EditCodigoClienteChange(TComponent *)
{
    // An unknown code clears the mailbox: the previous customer's must not be reached by mistake.
    buzon_ = LeerBuzonFTPCliente(EditCodigoCliente->Text());
    EditNombreCliente->SetText(buzon_.Nombre);
    EditHost->SetText(buzon_.Host);
    EditUsuario->SetText(buzon_.Usuario);
    EditClave->SetText(buzon_.Clave);
    // The password stays only in its box, from which Cuenta reads it. The copy in buzon_ is
    // cleared so that it is not kept twice; the folders in buzon_ are still needed for downloads
    // and uploads.
    buzon_.Clave.clear();
}

// Opens the customer search from the code box. The method is also published by name, so it checks
// the sender and ignores other controls.
void TfODETCFTP::BuscarDatosDBEdit(TComponent *Sender)
{
    if (Sender != EditCodigoCliente)
        return;
    // Through the registered search, which answers the chosen row's key values, the code first.
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (!busqueda)
        return;
    const QString codigo = VariantATexto(busqueda->BuscarDato(QStringLiteral("CLIENTE"), 0, {}));
    // Closing the search without choosing gives an empty code, and the current customer then
    // stays.
    if (!codigo.isEmpty())
        EditCodigoCliente->SetText(codigo);
}

void TfODETCFTP::Estado(const QString &Texto)
{
    StatusBar1->SetSimpleText(Texto);
    // The FTP steps run in this same thread, so without this the status bar would not be repainted
    // until they ended. It also lets other pending events through, so a handler can run in the
    // middle of a connection.
    Application().ProcessMessages();
}

// Builds the account from what the boxes show now, not from the stored mailbox. A port that is not
// a number throws EFTPError before a connection is tried.
TCuentaFTP TfODETCFTP::Cuenta() const
{
    bool ok = false;
    const int puerto = EditPuerto->Text().trimmed().toInt(&ok);
    if (!ok)
        throw EFTPError(QStringLiteral("'") + EditPuerto->Text() + QStringLiteral("' no es un valor entero válido"));
    return CuentaBuzonFTP(EditHost->Text(), EditUsuario->Text(), EditClave->Text(), puerto);
}

// Runs the whole download: connect, enter the download folder, fetch, show the listing and the
// refused names, refresh the grid and disconnect. An error in connecting or in entering the folder
// leaves this method as an exception; only one from the download itself is absorbed.
void TfODETCFTP::pbConectarClick(TComponent *)
{
    Memo1->SetText({});
    IdFTP1.SetASCII(true);
    IdFTP1.Conectar(Cuenta());
    Estado(QStringLiteral("Conectado"));
    EntrarCarpetaBajadaFTP(IdFTP1, buzon_.CarpetaBajada);
    Estado(QStringLiteral("Listando archivos..."));
    // Declared outside the try so that the rest can run after a failure. It is then still empty:
    // the memo shows nothing and no name is reported.
    TBajadaBuzonFTP bajada;
    try {
        bajada = DescargarBuzonFTP(IdFTP1, CampoParametrosEDI(QStringLiteral("UbicacionDELINS")));
    } catch (const EFTPError &) {
        // A listing that could not be taken leaves every file on the server.
    }
    Memo1->SetText(bajada.Listado.join(u'\n'));
    // One notice for each refused name, so the user knows which files are still waiting on the
    // server.
    for (const QString &nombre : std::as_const(bajada.Rechazados))
        MensajeAviso(QStringLiteral("El nombre del archivo \"") + nombre +
                     QStringLiteral("\" del buzón FTP no es válido: se deja en el servidor"));
    // The grid is filled from FilasMensajesFTP and not from the listing, so messages downloaded
    // earlier can appear even if this download failed.
    pbVisualizarClick(this);
    IdFTP1.Desconectar();
    Estado(QStringLiteral("Desconectado"));
}

void TfODETCFTP::pbDesconectarClick(TComponent *)
{
    // The status text is set in either case, so the button also corrects a text left behind by an
    // operation that broke off.
    if (IdFTP1.Conectado())
        IdFTP1.Desconectar();
    Estado(QStringLiteral("Desconectado"));
}

// Rebuilds the temporary table for the customer in the box. The row that was current is lost,
// since the table is emptied and the cursor ends on the first one. Callers that still need a value
// of the current row must copy it beforehand.
void TfODETCFTP::pbVisualizarClick(TComponent *)
{
    TCursorGuard reloj;
    VaciarTabla(*Temporal);
    for (const TFilaMensajeFTP &fila : FilasMensajesFTP(EditCodigoCliente->Text())) {
        // Each row stands alone: one that cannot be stored, for instance because it repeats the
        // primary key, is cancelled and the listing goes on with the next.
        try {
            Temporal->Append();
            const auto asignar = [&](const char *Campo, const QVariant &Valor) {
                Temporal->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
            };
            asignar("Procesado", fila.Procesado);
            asignar("FechaMensaje1", fila.FechaMensaje1.ToQDateTime());
            asignar("NumeroBuzon", fila.SuProveedorMensaje);
            asignar("NumerosMensaje", fila.NumerosMensaje);
            asignar("FormatoMensaje", fila.FormatoMensaje);
            asignar("SuProveedorMensaje", fila.SuProveedorMensaje);
            asignar("CodigoCliente", fila.CodigoCliente);
            asignar("NombreCliente", fila.NombreCliente);
            asignar("NombreArchivo", fila.NombreArchivo);
            asignar("FechasMensaje", fila.FechasMensaje);
            Temporal->Post();
        } catch (const std::exception &) {
            Temporal->Cancel();
        }
    }
    Temporal->First();
    StatusBar1->SetSimpleText({});
}

// Gives an empty text when the table is closed or has no rows. The handlers rely on this: an empty
// NombreArchivo, or a Procesado other than "SI", also covers the case of no row to work on.
QString TfODETCFTP::Columna(const char *Campo) const
{
    return Temporal->Active() && !Temporal->IsEmpty() ? Temporal->FieldByName(QString::fromLatin1(Campo))->AsString()
                                                      : QString();
}

// Imports the file of the current row through the import dialog. It finds the syntax, looks up the
// configuration for it, has the dialog translate the file and imports only if the dialog then
// enables its button. If no configuration is found, the dialog stays open for the user to choose
// one.
void TfODETCFTP::pbImportarClick(TComponent *)
{
    // Copied now because pbVisualizarClick empties the table further down. A message already
    // processed is not imported again from here.
    const QString archivo = Columna("NombreArchivo");
    if (archivo.isEmpty() || Columna("Procesado") == u"SI")
        return;
    // The dialog takes the file name from this shared variable while it is being created. It must
    // be set before the opening and is cleared straight after, so that an import dialog opened
    // later by another way does not receive this file.
    FicheroMensajeImportar = archivo;
    // A new dialog, which reads the file: one left open would import the file it holds.
    auto *importacion = dynamic_cast<TfODETIMPE *>(
        AbrirProgramaAutorizado(QStringLiteral("Importación de Mensajes EDI de Pedidos de Cliente"),
                                QStringLiteral("fODETIMPE"), QStringLiteral("Create")));
    FicheroMensajeImportar.clear();
    if (importacion && MDOdette) {
        const QString norma = TMDOdette::GetNormaEDIConfigClientePedidos(archivo);
        // An unrecognised syntax skips the search, because there is no format to look a
        // configuration up by.
        const QString configuracion = norma == u"DESCONOCIDO"
                                          ? QString()
                                          : MDOdette->GetCodigoConfiguracionEDI(archivo, QStringLiteral("Pedidos"),
                                                                                norma, EditCodigoCliente->Text(), {});
        if (!configuracion.isEmpty()) {
            importacion->SetConfiguracion(configuracion);
            // The translation has to come before the button is looked at, since it is what decides
            // whether the header can be accepted.
            importacion->pbAplicar3_TraducirClick(this);
            // Only a header the dialog accepts is imported, and only a stored message leaves the received folder.
            if (importacion->pbImportar->isEnabled()) {
                importacion->pbImportarClick(this);
                // With no stored number the file stays in the received folder and can be tried
                // again.
                if (!importacion->MensajesImportados().isEmpty())
                    MDOdette->AsignarEstadoMensajeDELINSDELFOR(archivo);
            }
            // Listed again so that the row shows its new state.
            pbVisualizarClick(this);
        }
    }
    RefrescarTablasForm(this);
}

// Opens the message master on the imported message. Rows not yet processed have no stored message
// to go to and are ignored.
void TfODETCFTP::pbAccederClick(TComponent *)
{
    if (Columna("Procesado") != u"SI")
        return;
    TForm *maestro = AbrirProgramaAutorizado(QStringLiteral("Mensaje DELINS/DELFOR"), QStringLiteral("fODETDELI"));
    if (!maestro)
        return;
    auto *tabla = dynamic_cast<TQVNTable *>(maestro->FindComponent(QStringLiteral("Table1")));
    // If the message is not found, the master is closed again; left open, it would show some other
    // message as if it were the chosen one.
    if (!tabla || !tabla->FindKey({Columna("NumerosMensaje")}))
        maestro->Close();
}

void TfODETCFTP::pbRefrescarClick(TComponent *)
{
    RefrescarTablasForm(this, QStringLiteral("Apertura/Cierre"));
    pbVisualizarClick(this);
}

// Uploads a file and, once it is on the server, moves it to the folder of sent files. The local
// file is removed only at the very end, so a failure at an earlier step leaves it ready to be sent
// again. Connection and port errors are thrown to the caller, while errors after connecting are
// reported here.
void TfODETCFTP::Subir(TEdit *Fichero, const QString &CarpetaRemota, const QString &CampoEnviados)
{
    const QString archivo = PortablePath(Fichero->Text());
    Memo1->SetText({});
    IdFTP1.SetASCII(true);
    IdFTP1.Conectar(Cuenta());
    Estado(QStringLiteral("Conectado"));
    try {
        // The folder for this kind of message wins over the general upload folder. With both
        // empty, the file goes to the folder the server gives on login.
        const QString carpeta = CarpetaRemota.isEmpty() ? buzon_.CarpetaSubida : CarpetaRemota;
        if (!carpeta.isEmpty())
            IdFTP1.CambiarCarpeta(carpeta);
        IdFTP1.Subir(archivo, QFileInfo(archivo).fileName());
        Estado(QStringLiteral("Subiendo archivo..."));
        // Taken after the upload, so the user can see the file in the remote folder.
        Memo1->SetText(IdFTP1.Listar().join(u'\n'));
        IdFTP1.Desconectar();
        Estado(QStringLiteral("Desconectado"));
    } catch (const EFTPError &) {
        // The connection is closed before the notice, so that it is not held open while the user
        // reads it. Returning here keeps the file from being archived as sent.
        IdFTP1.Desconectar();
        MensajeAviso(FalloCargaFTP);
        return;
    }
    QString enviado;
    // An exception while working out the archive name is treated like an empty name. The upload is
    // already done, so the user is told only that the file was not archived.
    try {
        enviado = ArchivoEnviadoEDI(archivo, CampoParametrosEDI(CampoEnviados));
    } catch (const std::exception &) {
        enviado.clear();
    }
    if (enviado.isEmpty()) {
        MensajeAviso(QStringLiteral("La referencia del mensaje enviado no es un nombre de archivo válido: el archivo "
                                    "no se ha archivado"));
        return;
    }
    // QFile::copy does not overwrite, so an earlier file of the same name has to go first. If the
    // copy then fails, the original is kept.
    QFile::remove(enviado);
    if (!QFile::copy(archivo, enviado))
        return;
    QFile::remove(archivo);
}

// Sends an order response. The remote folder, if the mailbox has one, and the archive folder are
// those of this kind of message.
void TfODETCFTP::pbSubirORDRSPClick(TComponent *)
{
    Subir(EditFicheroORDRSP, buzon_.CarpetaSubidaRespuestaPedidos, QStringLiteral("UbicacionORDRSPEnviados"));
}

// Sends a delivery note, with the folders for delivery notes and the same fallback to the general
// upload folder.
void TfODETCFTP::pbSubirAVIEXPClick(TComponent *)
{
    Subir(EditFicheroAVIEXP, buzon_.CarpetaSubidaAlbaranes, QStringLiteral("UbicacionAVIEXPEnviados"));
}

// Sends an invoice in the same way, archiving it in the folder given by UbicacionINVOICEnviados.
void TfODETCFTP::pbSubirINVOICClick(TComponent *)
{
    Subir(EditFicheroINVOIC, buzon_.CarpetaSubidaFacturas, QStringLiteral("UbicacionINVOICEnviados"));
}

// One handler for the three browse buttons, told apart by the ending of their names.
// "pbExaminarINVOIC" picks the invoice box and folder; a sender that matches neither ending falls
// to the order responses.
void TfODETCFTP::pbExaminarClick(TComponent *Sender)
{
    const auto *boton = dynamic_cast<TComponent *>(Sender);
    TEdit *fichero = EditFicheroORDRSP;
    QString campo = QStringLiteral("UbicacionORDRSP");
    if (boton && boton->Name().endsWith(QLatin1String("AVIEXP"))) {
        fichero = EditFicheroAVIEXP;
        campo = QStringLiteral("UbicacionAVIEXP");
    } else if (boton && boton->Name().endsWith(QLatin1String("INVOIC"))) {
        fichero = EditFicheroINVOIC;
        campo = QStringLiteral("UbicacionINVOIC");
    }
    const QString elegido = ElegirArchivo(ModuloDatos->OpenDialog1, QStringLiteral("Subir Archivo al Buzón FTP"),
                                          FiltroSubidaFTP, CampoParametrosEDI(campo));
    // Cancelling the choice gives an empty name, and the path already in the box is kept.
    if (!elegido.isEmpty())
        fichero->SetText(elegido);
}

void TfODETCFTP::pbSalirClick(TComponent *)
{
    Close();
}

void TfODETCFTP::FiltrarRegistros1Click(TComponent *)
{
    // The filter form is shared by the program and may not have been created; the menu item then
    // does nothing.
    if (fGENEFILT)
        fGENEFILT->FiltrarRegistros(Temporal);
}

void TfODETCFTP::FiltrarRegistrosporValorIgualAClick(TComponent *Sender)
{
    FiltrarRegistrosporValorClick(Sender, DBGrid1);
}

// Goes back to the original layout at once, without reopening the window. The stored layout is
// deleted, and FormClose will save whatever the grid shows by then.
void TfODETCFTP::RestaurarConfiguracinOriginalRejilla1Click(TComponent *)
{
    EliminarConfiguracionGrid(Name(), DBGrid1);
    // AgregarColumnasDBGrid adds to what is there, so without clearing first each column would
    // appear twice.
    DBGrid1->Columns().Clear();
    AgregarColumnasDBGrid(ColumnasBuzonFTP, DBGrid1);
}

} // namespace qvn
