// The article master's stock views: the stock and what is pending, reserved
// and available in the article's units, the batches with stock and where each
// was put, and the stock of each of the article's versions, read from the
// stock ledger when their page is shown.
#include "Almaarti.h"

#include "MDAlmacen.h"
#include "VisoresAlmacen.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// The first numeric mask and a blank; zero is "0 ", not an empty panel.
QString TextoCantidad(const Decimal &Cantidad)
{
    // The mask gets three sections. The empty second one means that negatives use the first with a
    // minus in front, and CalcularPaginaStocks looks for that minus to choose the colour. A mask
    // of "#,##0.00" turns into "#,##0.00 ;;0 ", so -5 reads "-5.00 " and zero reads "0 ".
    return DisplayFloat(SesionAplicacion.PlantillasNumericas[1] + QStringLiteral(" ;;0 "), Cantidad);
}

} // namespace

// Lays out six rows of figures in three units, the dates and the breakdown buttons below what the
// page already holds. It must run before CalcularPaginaStocks, which writes to these panels
// without checking that they exist.
void TfALMAARTI::CrearPanelesStock()
{
    TTabSheet *pagina = Pagina(QStringLiteral("PaginaStocks"));
    const int y0 = FinPagina(QStringLiteral("PaginaStocks")) + 4;
    // The panels are edits used only to show values: they can't be typed in, and without a focus
    // policy the Tab key passes them by.
    const auto panel = [&](const QString &Nombre, TBounds Limites) {
        return Add<TEdit>(pagina, Nombre, Limites, [](TEdit &e) {
            e.SetReadOnly(true);
            e.setAlignment(Qt::AlignRight);
            e.setFocusPolicy(Qt::NoFocus);
        });
    };
    // Unlike the links' buttons, these take any callable, because most of them call a free
    // function with the article's code.
    const auto boton = [&](const char *Nombre, const char *Caption, const char *Hint, TBounds Limites,
                           std::function<void()> Accion) {
        return Add<TSpeedButton>(pagina, QString::fromUtf8(Nombre), Limites, [&](TSpeedButton &b) {
            b.SetCaption(QString::fromUtf8(Caption));
            b.SetHint(QString::fromUtf8(Hint));
            // The action is copied into the handler, since the parameter is gone when the button
            // is clicked.
            b.SetOnClick([Accion](TComponent *) { Accion(); });
        });
    };
    // Reads the code when a button is clicked and not when it is created, so the buttons follow
    // the article on screen.
    const auto articulo = [this] { return Table1->FieldByName(QStringLiteral("Codigo"))->AsString(); };
    const int xColumna = 186, anchoColumna = 112;
    // Goes in step with the suffixes below: position u gives the column's heading here and the
    // ending of its controls' names there. Column 2 of PendienteEnviar is therefore
    // EditPendienteEnviarAltVenta.
    const char *const unidades[] = {"U.Medida", "U.Alt.Compra", "U.Alt.Venta"};
    const char *const sufijos[] = {"", "AltCompra", "AltVenta"};
    // A column is 112 wide with a gap of 4, so they start at 186, 302 and 418. The rows below use
    // the same sum and stay under their headings.
    for (int u = 0; u < 3; ++u)
        Etiqueta(pagina, QStringLiteral("Unidad") + QString::number(u),
                 TBounds{xColumna + u * (anchoColumna + 4), y0, anchoColumna, 17}, QString::fromUtf8(unidades[u]))
            ->setAlignment(Qt::AlignCenter);
    // The order matters. After the first row, the position decides which entry of PanelesCifras a
    // row fills, and CalcularPaginaStocks writes the figures there by index. Moving a row without
    // moving its figure would put a number under the wrong title. Null texts mark a row without a
    // breakdown button.
    const struct
    {
        const char *nombre, *titulo, *boton, *hint;
        void (*visor)(const QString &);
    } filas[] = {
        {"StockExistencias", "Stock Existencias", nullptr, nullptr, nullptr},
        {"PendienteEnviar", "Pendiente Enviar", "pbVer_DesglosePendienteEnviar",
         "Ver Desglose de la Cantidad Pendiente de Enviar", VerDetalleCantidadPendienteEnviar},
        {"PendienteRecibir", "Pendiente Recibir", "pbVer_DetallePendienteRecibir",
         "Ver Desglose de la Cantidad Pendiente de Recibir", VerDetalleCantidadPendienteRecibir},
        {"ReservadoFabricacion", "Reservado Fabricación", "pbVer_DesglosedeReservadoparaFabricacion",
         "Ver Desglose de Reservado para Fabricación", VerDetalleCantidadReservadaFabricacion},
        {"PendienteFabricacion", "Pendiente Fabricar", "pbVer_DetallePendienteFabricar",
         "Ver Desglose de la Cantidad Pendiente de Fabricar", VerDetalleCantidadPendienteFabricar},
        {"Disponible", "Disponible", nullptr, nullptr, nullptr},
    };
    // Rows are 27 apart and start 20 below the headings, so row 3 sits at y0 + 101. The limit
    // repeats the number of rows in the table and has to change with it.
    for (int f = 0; f < 6; ++f) {
        const int y = y0 + 20 + f * 27;
        const QString nombre = QString::fromUtf8(filas[f].nombre);
        Etiqueta(pagina, nombre, TBounds{8, y + 3, xColumna - 12, 17}, QString::fromUtf8(filas[f].titulo));
        std::array<TEdit *, 3> columnas{};
        for (int u = 0; u < 3; ++u)
            columnas[u] = panel(QStringLiteral("Edit") + nombre + QString::fromUtf8(sufijos[u]),
                                TBounds{xColumna + u * (anchoColumna + 4), y, anchoColumna, 23});
        // The stock itself has members of its own, because it is calculated and coloured apart
        // from the other figures.
        if (f == 0) {
            EditStockExistencias = columnas[0];
            EditStockExistenciasAltCompra = columnas[1];
            EditStockExistenciasAltVenta = columnas[2];
        } else {
            // The rows after the first shift down by one, so PendienteEnviar, row 1, becomes index
            // 0 and Disponible, row 5, becomes index 4.
            PanelesCifras[f - 1] = columnas;
        }
        if (filas[f].boton) {
            // The function pointer is copied out of the row, as the table is local and will be
            // gone when the button is clicked. The article is asked for at that moment too.
            auto *b = boton(filas[f].boton, "...", filas[f].hint, TBounds{xColumna + 3 * (anchoColumna + 4), y, 26, 23},
                            [articulo, visor = filas[f].visor] { visor(articulo()); });
            // The members are assigned by row number, so they depend on the table's order. The
            // last branch can only be row 4, since rows 0 and 5 have no button.
            if (f == 1)
                pbVer_DesglosePendienteEnviar = b;
            else if (f == 2)
                pbVer_DetallePendienteRecibir = b;
            else if (f == 3)
                pbVer_DesglosedeReservadoparaFabricacion = b;
            else
                pbVer_DetallePendienteFabricar = b;
        }
    }
    // The right-hand block starts at 186 + 3 * 116 + 50 = 584. The breakdown buttons run from 534
    // to 560, which leaves 24 free between them.
    const int x = xColumna + 3 * (anchoColumna + 4) + 50;
    // Dropping the first four letters takes "Edit" off, so the label of EditFechaUltimoMovimiento
    // is named FechaUltimoMovimiento. A name passed here must therefore begin with that prefix.
    const auto fecha = [&](const char *Nombre, const char *Titulo, int y) {
        Etiqueta(pagina, QString::fromUtf8(Nombre).mid(4), TBounds{x, y + 3, 176, 17}, QString::fromUtf8(Titulo));
        TEdit *e = panel(QString::fromUtf8(Nombre), TBounds{x + 180, y, 96, 23});
        // The panel helper aligns to the right for figures; dates go back to the left.
        e->setAlignment(Qt::AlignLeft);
        return e;
    };
    EditFechaUltimoMovimiento = fecha("EditFechaUltimoMovimiento", "Fecha Último Movimiento", y0 + 20);
    EditFechaUltimoInventario = fecha("EditFechaUltimoInventario", "Fecha Último Inventario", y0 + 47);
    // Placed at y0 + 101, level with row 3 of the figures. Two buttons of 146 with a gap of 4 put
    // the next one at x + 150.
    pbVer2_DesglosePrevistoEnviar =
        boton("pbVer2_DesglosePrevistoEnviar", "Previsto de Enviar", "Ver Desglose de la Cantidad Previsto de Enviar",
              TBounds{x, y0 + 101, 146, 25}, [articulo] { VerDetalleCantidadPrevistoEnviar(articulo()); });
    // Goes through AbrirConsulta by its text, so it must stay equal to the entry in the table of
    // the article's queries.
    pbVer2_OperacionesEnCursoPorArticulo =
        boton("pbVer2_OperacionesEnCursoPorArticulo", "Operaciones en Curso", "Ver Operaciones en curso por Artículo",
              TBounds{x + 150, y0 + 101, 146, 25},
              [this] { AbrirConsulta(QStringLiteral("Operaciones en Curso por Artículo")); });
}

// Blanks the page, then fills in the dates, the stock and the other figures. The code comes as a
// parameter but the alternative units are read from the current row of Table1, so both must be the
// same article.
void TfALMAARTI::CalcularPaginaStocks(const QString &Codigo)
{
    // Everything is blanked before the first return, so that no figure of the previous article
    // stays on screen when there is no code or no warehouse module.
    QList<TEdit *> todos{EditStockExistencias, EditStockExistenciasAltCompra, EditStockExistenciasAltVenta,
                         EditFechaUltimoMovimiento, EditFechaUltimoInventario};
    for (const auto &fila : PanelesCifras)
        for (TEdit *e : fila)
            todos << e;
    for (TEdit *e : todos)
        e->SetText(QString());
    if (!MDAlmacen || Codigo.isEmpty())
        return;
    // An article may lack either alternative unit. An empty one leaves its column of the stock row
    // blank, which is different from a stock of zero.
    const QString compra = Table1->FieldByName(QStringLiteral("UnidadAlternativaCompra"))->AsString();
    const QString venta = Table1->FieldByName(QStringLiteral("UnidadAlternativaVenta"))->AsString();
    const QDateTime hoy(Clock::Today(), QTime(0, 0));
    // A date that is not valid means that there is none, and its panel stays blank.
    if (const QDateTime ultimo = MDAlmacen->FechaUltimoMovimiento(Codigo); ultimo.isValid())
        EditFechaUltimoMovimiento->SetText(ultimo.toString(QStringLiteral("dd/MM/yyyy")));
    if (const QDateTime inventario = MDAlmacen->FechaUltimoInventario(Codigo, hoy); inventario.isValid())
        EditFechaUltimoInventario->SetText(inventario.toString(QStringLiteral("dd/MM/yyyy")));

    // Movements dated after today are not stock yet.
    const Decimal stock = MDAlmacen->StockArticuloFecha(Codigo, QDateTime(Clock::Today(), QTime(23, 59, 59)));
    EditStockExistencias->SetText(TextoCantidad(stock));
    // Converts the figure already calculated, so the three panels show one and the same stock and
    // the ledger is not read again for each unit.
    if (!compra.isEmpty())
        EditStockExistenciasAltCompra->SetText(
            TextoCantidad(MDAlmacen->ConvertirCantidad(stock, Codigo, QStringLiteral("MedidaACompra"))));
    if (!venta.isEmpty())
        EditStockExistenciasAltVenta->SetText(
            TextoCantidad(MDAlmacen->ConvertirCantidad(stock, Codigo, QStringLiteral("MedidaAVenta"))));
    // The colour is taken from the text, so it has to be set after the panels are filled. It is
    // set for the others too, and not just for negatives, or the red of one article would remain
    // on the next.
    for (TEdit *e : {EditStockExistencias, EditStockExistenciasAltCompra, EditStockExistenciasAltVenta}) {
        QPalette paleta = e->palette();
        paleta.setColor(QPalette::Text, e->Text().startsWith(u'-') ? ColorMejorado(QColor(Qt::red))
                                                                   : palette().color(QPalette::WindowText));
        e->setPalette(paleta);
    }

    // The figures in the article's own unit are always there, while those for purchase and sale
    // are optional and are tested before use. A missing set leaves its column blank.
    const TPanelesStock paneles = PanelesStock(*MDAlmacen, Codigo, compra, venta);
    // Index c is the row built as c + 1 in CrearPanelesStock. The number of figures and the five
    // rows after the first must therefore agree.
    for (int c = 0; c < cpNumeroCifras; ++c) {
        PanelesCifras[c][0]->SetText(TextoCantidad(paneles.Medida[c]));
        if (paneles.Compra)
            PanelesCifras[c][1]->SetText(TextoCantidad((*paneles.Compra)[c]));
        if (paneles.Venta)
            PanelesCifras[c][2]->SetText(TextoCantidad((*paneles.Venta)[c]));
    }
}

// Creates the datasets, grids and menus without reading any stock; CargarVistasStock fills them
// later. The pages and DBGridAlmacenes must already exist, as the grid is given a menu here.
void TfALMAARTI::CrearVistasStock()
{
    const int ancho = Declaracion().Ancho - 40;
    // The height left under y, but at least 80. With a declared height of 700 and y at 100 it
    // gives 460; with 300 it would be 60, so 80 is used.
    const auto alto = [this](int y) { return std::max(80, Declaracion().Alto - 140 - y); };

    // Created without a statement, because CargarDatosMovLote prepares it for each article.
    MovLoteQuery = Add<TQVNQuery>(QStringLiteral("MovLoteQuery"), [](TQVNQuery &q) {
        q.SetDatabaseName(AliasDatabase);
        q.SetReadOnly(true);
    });
    // This source stays tied to its query. The ones for the other two views start without a
    // dataset and are attached after each load.
    DSMovLote =
        Add<TQVNDataSource>(QStringLiteral("DSMovLote"), [this](TQVNDataSource &d) { d.SetDataSet(MovLoteQuery); });
    const int yLotes = FinPagina(QStringLiteral("PaginaLotes"));
    DBGridLotes = Add<TQVNDBGrid>(Pagina(QStringLiteral("PaginaLotes")), QStringLiteral("DBGridLotes"),
                                  TBounds{8, yLotes, ancho, alto(yLotes)}, [this](TQVNDBGrid &g) {
                                      g.SetDataSource(DSMovLote);
                                      g.SetReadOnly(true);
                                      // The field names have to be those that CargarDatosMovLote
                                      // brings. The batch must stay first, since
                                      // ActualizarTituloLotes changes the title of column 0.
                                      const struct
                                      {
                                          const char *campo, *titulo;
                                          int ancho;
                                      } columnas[] = {
                                          {"NumeroLote", "Lote", 200},
                                          {"Fecha", "Fecha", 90},
                                          {"Hora", "Hora", 70},
                                          {"FechaCaducidadReal", "Caducidad", 90},
                                          {"StockLote", "Existencias", 100},
                                          {"Ubicacion", "Ubicación", 160},
                                      };
                                      for (const auto &c : columnas) {
                                          TColumn *columna = g.Columns().Add();
                                          columna->SetFieldName(QString::fromUtf8(c.campo));
                                          columna->Title().SetCaption(QString::fromUtf8(c.titulo));
                                          columna->SetWidth(c.ancho);
                                      }
                                  });
    MenuLotes = Add<TPopupMenu>(QStringLiteral("MenuLotes"));
    // The item's check mark is the filter's only state: the click turns it round and
    // CargarVistasStock reads it when it loads the batches.
    VerLotesconStockNegativo = Add<TMenuItem>(QStringLiteral("VerLotesconStockNegativo"), [this](TMenuItem &m) {
        m.SetCaption(QStringLiteral("Ver Lotes con Stock Negativo"));
        m.SetOnClick([this](TComponent *Sender) { VerLotesconStockNegativoClick(Sender); });
    });
    MenuLotes->Add(VerLotesconStockNegativo);
    MenuLotes->Add(Add<TMenuItem>(QStringLiteral("IntroducirlaUbicacin1"), [this](TMenuItem &m) {
        m.SetCaption(QStringLiteral("&Introducir la Ubicación"));
        m.SetOnClick([this](TComponent *Sender) { IntroducirlaUbicacin1Click(Sender); });
    }));
    DBGridLotes->SetPopupMenu(MenuLotes);
    struct TColumnaVista
    {
        const char *Campo, *Titulo;
        int Ancho;
    };
    // Builds a read-only grid that fills the rest of its page. Field names are plain ASCII, while
    // the titles have accents and need UTF-8.
    const auto rejilla = [&](const char *NombrePagina, const char *Nombre, TQVNDataSource *Fuente,
                             const QList<TColumnaVista> &Columnas) {
        const QString pagina = QString::fromLatin1(NombrePagina);
        const int y = FinPagina(pagina);
        return Add<TQVNDBGrid>(Pagina(pagina), QString::fromLatin1(Nombre), TBounds{8, y, ancho, alto(y)},
                               [&](TQVNDBGrid &g) {
                                   g.SetDataSource(Fuente);
                                   g.SetReadOnly(true);
                                   for (const TColumnaVista &c : Columnas) {
                                       TColumn *columna = g.Columns().Add();
                                       columna->SetFieldName(QString::fromUtf8(c.Campo));
                                       columna->Title().SetCaption(QString::fromUtf8(c.Titulo));
                                       columna->SetWidth(c.Ancho);
                                   }
                               });
    };
    // Its statement changes with the article's batches, so CargarAlmacenLote writes it anew at
    // each load.
    qAlmacenLote = Add<TQVNQuery>(QStringLiteral("qAlmacenLote"), [](TQVNQuery &q) {
        q.SetDatabaseName(AliasDatabase);
        q.SetReadOnly(true);
    });
    DSAlmacenLote = Add<TQVNDataSource>(QStringLiteral("DSAlmacenLote"));
    // These three columns are fixed. CargarAlmacenLote removes whatever comes from position 3 on
    // and adds one column per batch, so a fourth fixed column would need that number changed.
    DBGAlmacenLote = rejilla("PaginaAlmacenLote", "DBGAlmacenLote", DSAlmacenLote,
                             {{"Codigo", "Alm.", 60}, {"Nombre", "Nombre", 200}, {"StockAlmacen", "Stock Alm.", 90}});
    // Only the fields are defined here; the dataset is created empty at each load by
    // CargarUbicaciones. It holds rows in memory because the stock of each is calculated and not
    // read from a table. The first five names are also the columns of the query that feeds it.
    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"), [](TClientDataSet &c) {
        c.AddFieldDef(QStringLiteral("CodigoAlmacen"), TFieldType::ftString, 8);
        c.AddFieldDef(QStringLiteral("NombreAlmacen"), TFieldType::ftString, 40);
        c.AddFieldDef(QStringLiteral("Version"), TFieldType::ftString, 20);
        c.AddFieldDef(QStringLiteral("NumeroLote"), TFieldType::ftString, 20);
        c.AddFieldDef(QStringLiteral("Ubicacion"), TFieldType::ftString, 20);
        c.AddFieldDef(QStringLiteral("Existencias"), TFieldType::ftFloat);
    });
    DSUbicaciones = Add<TQVNDataSource>(QStringLiteral("DSUbicaciones"));
    DBGridUbicaciones = rejilla("PaginaUbicaciones", "DBGridUbicaciones", DSUbicaciones,
                                {{"CodigoAlmacen", "Almacén", 64},
                                 {"NombreAlmacen", "Nombre Almacén", 200},
                                 {"Version", "Version", 110},
                                 {"NumeroLote", "Número Lote/Serie", 140},
                                 {"Ubicacion", "Ubicación", 140},
                                 {"Existencias", "Existencias", 90}});

    // Goes on the warehouses' grid, which is not created here. The click works on the row of
    // Almacen that is current at that moment.
    auto *menuAlmacenes = Add<TPopupMenu>(QStringLiteral("MenuAlmacenes"));
    menuAlmacenes->Add(Add<TMenuItem>(QStringLiteral("VerDetalleLotesAlmacen"), [this](TMenuItem &m) {
        m.SetCaption(QStringLiteral("Ver Detalle de Lotes en el Almacén"));
        m.SetOnClick([this](TComponent *Sender) { VerDetalleLotesAlmacenClick(Sender); });
    }));
    DBGridAlmacenes->SetPopupMenu(menuAlmacenes);

    const int yVersiones = FinPagina(QStringLiteral("PaginaVersiones"));
    StringGrid1 = Add<TStringGrid>(Pagina(QStringLiteral("PaginaVersiones")), QStringLiteral("StringGrid1"),
                                   TBounds{8, yVersiones, 420, alto(yVersiones)}, [](TStringGrid &g) {
                                       // One heading and one empty row: a grid with a fixed row
                                       // needs at least one more, and CargarVistasStock keeps to
                                       // the same minimum.
                                       g.SetColCount(3);
                                       g.SetRowCount(2);
                                       g.SetFixedRows(1);
                                       g.SetColWidths(0, 200);
                                       g.SetColWidths(1, 150);
                                       g.SetCells(0, 0, QStringLiteral("Versión"));
                                       g.SetCells(1, 0, QStringLiteral("Existencias"));
                                   });
}

// Names the page and the first column after what the article controls. With the table closed, the
// field missing or a value other than "SI" it falls back to batches. It needs the grid's columns,
// so CrearVistasStock must have run.
void TfALMAARTI::ActualizarTituloLotes()
{
    TField *serie = Table1->Active() ? Table1->FindField(QStringLiteral("ControlNumerosSerie")) : nullptr;
    const bool numerosSerie = serie && serie->AsString() == u"SI";
    Pagina(QStringLiteral("PaginaLotes"))
        ->SetCaption(numerosSerie ? QStringLiteral("Números Serie") : QStringLiteral("Lotes"));
    DBGridLotes->Columns().Items(0)->Title().SetCaption(numerosSerie ? QStringLiteral("Número Serie")
                                                                     : QStringLiteral("Lote"));
}

// Loads just the page that is showing, so that moving between articles does not calculate stocks
// nobody is looking at. It has to be called again when the page changes, as a page not shown still
// holds what it last loaded.
void TfALMAARTI::CargarVistasStock(const QString &Codigo)
{
    if (!MDAlmacen || Codigo.isEmpty())
        return;
    TTabSheet *activa = PageControl1->ActivePage();
    const QDateTime hoy(Clock::Today(), QTime(0, 0));
    if (activa == Pagina(QStringLiteral("PaginaLotes"))) {
        // The last inventory is where the count of movements begins, so the batches are read from
        // that day on.
        const QDateTime inventario = MDAlmacen->FechaUltimoInventario(Codigo, hoy);
        // The parameters are lines of name and value parted by a carriage return and line feed.
        // With no inventory the range starts at the zero day of Delphi dates, so that no movement
        // is left out for being old.
        QString parametros =
            QStringLiteral("DesdeFecha=") +
            (inventario.isValid() ? inventario.date() : QDate(1899, 12, 30)).toString(QStringLiteral("dd/MM/yyyy")) +
            QStringLiteral("\r\nHastaFecha=") + hoy.date().toString(QStringLiteral("dd/MM/yyyy"));
        // With the bounds, every batch that moved; without them only those with stock.
        if (VerLotesconStockNegativo->Checked())
            parametros += QStringLiteral("\r\nDesdeStock=-999999999\r\nHastaStock=999999999");
        MDAlmacen->CargarDatosMovLote(MovLoteQuery, Codigo, parametros);
        // The fields can be reached only once the query is open. If the read failed, the format is
        // skipped.
        if (TField *stock = MovLoteQuery->Active() ? MovLoteQuery->FindField(QStringLiteral("StockLote")) : nullptr)
            stock->SetDisplayFormat(QStringLiteral("#,###.##"));
    }
    if (activa == Pagina(QStringLiteral("PaginaAlmacenLote")))
        CargarAlmacenLote(Codigo);
    if (activa == Pagina(QStringLiteral("PaginaUbicaciones")))
        CargarUbicaciones(Codigo);
    if (activa == Pagina(QStringLiteral("PaginaVersiones"))) {
        // The field holds one version per line. Splitting at the line feed can leave a carriage
        // return at the end, and trimming removes it; otherwise the version would not match the
        // one in the ledger.
        QStringList versiones = Table1->FieldByName(QStringLiteral("OtrasVersiones"))->AsString().split(u'\n');
        for (QString &v : versiones)
            v = v.trimmed();
        // The heading and one row per version: three versions give four rows. An empty field
        // splits into one empty text and gives two.
        StringGrid1->SetRowCount(std::max(2, int(versiones.size()) + 1));
        // Goes over all the rows below the heading and writes both cells, so nothing is left from
        // an article with more versions. A blank line keeps its row, without asking for a stock.
        for (int fila = 1; fila < StringGrid1->RowCount(); ++fila) {
            const QString version = versiones.value(fila - 1);
            StringGrid1->SetCells(0, fila, version);
            StringGrid1->SetCells(1, fila,
                                  version.isEmpty() ? QString()
                                                    : DisplayFloat(SesionAplicacion.PlantillasNumericas[1],
                                                                   MDAlmacen->StockVersion(Codigo, version)));
        }
    }
}

// Shows warehouses down and batches across. It first finds the batches with stock, then builds a
// statement with one calculated column for each, and last adds the grid columns to match. The
// warehouse module is used without a check, which CargarVistasStock makes before calling.
void TfALMAARTI::CargarAlmacenLote(const QString &Codigo)
{
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Calculando Stock"), {});
    // Set up before anything is detached, so that the early return and an exception also put the
    // grid back on its source and turn the progress message off. After a failed read the source
    // has no dataset and the grid is empty.
    const auto fin = OnScopeExit([this] {
        DBGAlmacenLote->SetDataSource(DSAlmacenLote);
        // The figures keep their widths once the rows are there: the stock's, and 64 for each batch.
        for (int i = 2; i < DBGAlmacenLote->Columns().Count(); ++i)
            DBGAlmacenLote->Columns().Items(i)->SetWidth(i == 2 ? 90 : 64);
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    });
    // The grid is cut off before the query closes and the columns change, so it does not draw
    // batch columns whose fields have gone.
    DSAlmacenLote->SetDataSet(nullptr);
    DBGAlmacenLote->SetDataSource(nullptr);
    qAlmacenLote->Close();
    // Removing position 3 moves the rest down one place, so the index stays the same. With five
    // columns it takes two rounds and the fixed three remain.
    while (DBGAlmacenLote->Columns().Count() > 3)
        DBGAlmacenLote->Columns().Remove(3);
    // Quoted for the matrix, where the code is repeated inside the text of each calculated column.
    // The query for the batches takes it as a parameter instead.
    const QString articulo = Entrecomillar(Codigo);
    const QDateTime inventario = MDAlmacen->FechaUltimoInventario(Codigo, QDateTime(Clock::Today(), QTime(0, 0)));
    // The batches with stock in some warehouse since the last inventory.
    QStringList lotes;
    {
        TQVNQuery consulta;
        consulta.SetDatabaseName(AliasDatabase);
        // The innermost query gives the pairs of warehouse and batch that moved, with nulls turned
        // into empty texts; the next calculates the stock of each pair; the outer one keeps the
        // batches with some pair other than zero. The test is made per warehouse, so a batch with
        // 5 in one and -5 in another is still listed, although its total is zero.
        consulta.SetSQL(
            QStringLiteral("SELECT DISTINCT NumeroLote FROM (SELECT CodigoAlmacen, NumeroLote, "
                           "dbo.fnZembro_Stock(CodigoArticulo, CodigoAlmacen, '', NumeroLote) AS Stock "
                           "FROM (SELECT DISTINCT ISNULL(CodigoAlmacen, '') AS CodigoAlmacen, CodigoArticulo, "
                           "ISNULL(NumeroLote, '') AS NumeroLote FROM MOVIMTO "
                           "WHERE CodigoArticulo = :Articulo AND Fecha >= :Fecha) L) Lotes WHERE Stock <> 0 "
                           "ORDER BY 1"));
        consulta.Parameters().FindParam(QStringLiteral("Articulo"))->SetValue(Codigo);
        // As for the batches' page, no inventory means counting from the zero date.
        consulta.Parameters()
            .FindParam(QStringLiteral("Fecha"))
            ->SetValue(inventario.isValid() ? inventario : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        // A failed read leaves the list empty and the warehouses are shown without batch columns.
        // Movements without a batch get no column, as it would have no title. The text is kept as
        // read and not trimmed, because it goes back to the stock function.
        if (EjecutarQuery(consulta, QStringLiteral("Open")))
            for (consulta.First(); !consulta.Eof(); consulta.Next())
                if (const QString lote = consulta.Fields(0)->AsString(); !lote.trimmed().isEmpty())
                    lotes << lote;
    }
    // Numbers the columns by position, since a batch's text may not serve as a column name:
    // batches L1 and L2 become StockLote0 and StockLote1. The loop that adds the grid columns
    // counts in the same way, so both must go over the same list.
    const auto matriz = [&](const QStringList &Lotes) {
        QString columnas;
        for (qsizetype i = 0; i < Lotes.size(); ++i)
            columnas += QStringLiteral(", dbo.fnZembro_Stock(") + articulo + QStringLiteral(", NA.Codigo, '', ") +
                        Entrecomillar(Lotes[i]) + QStringLiteral(") AS StockLote") + QString::number(i);
        // The inner join limits the list to the warehouses that have a row for this article in
        // ALMACEN.
        qAlmacenLote->SetSQL(QStringLiteral("SELECT NA.Codigo, NA.Nombre, dbo.fnZembro_StockAlmacen(") + articulo +
                             QStringLiteral(", NA.Codigo) AS StockAlmacen") + columnas +
                             QStringLiteral(" FROM NALMACEN NA INNER JOIN ALMACEN A ON A.CodigoAlmacen = NA.Codigo "
                                            "AND A.CodigoArticulo = ") +
                             articulo + QStringLiteral(" ORDER BY 1"));
        return EjecutarQuery(*qAlmacenLote, QStringLiteral("Open"));
    };
    // A matrix that cannot be read still lists the warehouses, without batch columns.
    if (!matriz(lotes)) {
        // Emptying the list also matters further down: the loop over it then adds no grid columns
        // for fields that the second statement does not have.
        lotes.clear();
        if (!matriz(lotes))
            return;
    }
    // Starts after the code and the name, at the warehouse's stock, and goes on through the
    // batches.
    for (int i = 2; i < qAlmacenLote->FieldCount(); ++i)
        qAlmacenLote->Fields(i)->SetDisplayFormat(QStringLiteral("#,###.##"));
    // The title is the batch itself, while the field is the numbered alias the statement gave it.
    for (qsizetype i = 0; i < lotes.size(); ++i) {
        TColumn *columna = DBGAlmacenLote->Columns().Add();
        columna->SetFieldName(QStringLiteral("StockLote") + QString::number(i));
        columna->Title().SetCaption(lotes[i]);
        columna->SetWidth(64);
    }
    // Attached last, when fields and columns agree. The grid goes back to the source when the
    // scope ends.
    DSAlmacenLote->SetDataSet(qAlmacenLote);
}

// Lists where the article lies, by warehouse, version, batch and location. The ledger gives the
// combinations that occurred since the last inventory, the warehouse module calculates the stock
// of each, and those with some go into the dataset in memory.
void TfALMAARTI::CargarUbicaciones(const QString &Codigo)
{
    // Detached while the rows are added one by one, so the grid does not follow each of them.
    DBGridUbicaciones->SetDataSource(nullptr);
    DSUbicaciones->SetDataSet(nullptr);
    ClientDataSet1->Close();
    // Runs on every way out. The source gets its dataset before the grid gets the source, so the
    // grid finds the fields ready.
    const auto fin = OnScopeExit([this] {
        DSUbicaciones->SetDataSet(ClientDataSet1);
        DBGridUbicaciones->SetDataSource(DSUbicaciones);
    });
    const bool almacenes = MDAlmacen->ControlAlmacenes(), versiones = MDAlmacen->ControlVersion(),
               lotes = MDAlmacen->ControlNumeroLote();
    // A column whose control is off reads a blank and is hidden.
    const auto columna = [this](bool Control, const QString &Expresion, const QString &Campo) {
        // Putting the statement together thus also hides the columns, as a side effect of each
        // call.
        if (!Control)
            OcultarColumnaGrid(Campo, DBGridUbicaciones);
        // The blank keeps the field's name. With versions off the column reads "' ' AS Version",
        // so the loop below can ask for Version in any case and gets an empty text after trimming.
        return Control ? Expresion : QStringLiteral("' ' AS ") + Campo;
    };
    const QDateTime desde = MDAlmacen->FechaUltimoInventario(Codigo, QDateTime(Clock::Today(), QTime(0, 0)));
    TQVNQuery consulta;
    consulta.SetDatabaseName(AliasDatabase);
    // Several movements of the same combination come out as one row, so its stock is calculated
    // and listed once. The join is added only when warehouses are controlled, because only then is
    // the warehouse's name selected.
    consulta.SetSQL(
        QStringLiteral("SELECT DISTINCT ") +
        QStringList{
            columna(almacenes, QStringLiteral("CodigoAlmacen"), QStringLiteral("CodigoAlmacen")),
            columna(almacenes, QStringLiteral("NALMACEN.Nombre AS NombreAlmacen"), QStringLiteral("NombreAlmacen")),
            columna(versiones, QStringLiteral("Version"), QStringLiteral("Version")),
            columna(lotes, QStringLiteral("NumeroLote"), QStringLiteral("NumeroLote")), QStringLiteral("Ubicacion")}
            .join(QStringLiteral(", ")) +
        QStringLiteral(" FROM MOVIMTO ") +
        (almacenes ? QStringLiteral("JOIN NALMACEN ON MOVIMTO.CodigoAlmacen = NALMACEN.Codigo ") : QString()) +
        QStringLiteral("WHERE CodigoArticulo = :Articulo AND Fecha >= :Fecha ORDER BY Ubicacion"));
    consulta.Parameters().FindParam(QStringLiteral("Articulo"))->SetValue(Codigo);
    consulta.Parameters()
        .FindParam(QStringLiteral("Fecha"))
        ->SetValue(desde.isValid() ? desde : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // Created before the query is opened, so a failed read leaves an open dataset without rows and
    // the grid shows an empty list.
    ClientDataSet1->CreateDataSet();
    if (TField *existencias = ClientDataSet1->FindField(QStringLiteral("Existencias")))
        existencias->SetDisplayFormat(QStringLiteral("#,###.##"));
    if (!EjecutarQuery(consulta, QStringLiteral("Open")))
        return;
    // Only the combinations with stock are listed.
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        // Trimming turns the blank of a control that is off into an empty text, which is what the
        // stock calculation then receives.
        const auto texto = [&consulta](const char *Campo) {
            return consulta.FieldByName(QString::fromLatin1(Campo))->AsString().trimmed();
        };
        const Decimal existencias = MDAlmacen->StockArticulo(Codigo, texto("CodigoAlmacen"), texto("Version"),
                                                             texto("NumeroLote"), texto("Ubicacion"));
        // Only an exact zero is dropped; a negative stock is listed so that it can be seen.
        if (existencias.IsZero())
            continue;
        ClientDataSet1->Append();
        // Works with one list of names because the query and the dataset in memory call these
        // fields the same.
        for (const char *campo : {"CodigoAlmacen", "NombreAlmacen", "Version", "NumeroLote", "Ubicacion"})
            ClientDataSet1->FieldByName(QString::fromLatin1(campo))->SetAsString(texto(campo));
        ClientDataSet1->FieldByName(QStringLiteral("Existencias"))->SetAsBCD(existencias);
        ClientDataSet1->Post();
    }
    // After the last Append the cursor is on the final row, so it goes back to the top.
    ClientDataSet1->First();
}

// Shows the batches of the warehouse selected in the grid through a list form reached by a hook.
// If the hook has not been set, or there is no warehouse row, the click does nothing.
void TfALMAARTI::VerDetalleLotesAlmacenClick(TComponent *)
{
    const auto &lista = TModuloDatos::Ganchos().MantenimientoLista;
    if (!MDAlmacen || !lista || !Almacen->Active() || Almacen->IsEmpty())
        return;
    const QString almacen = Almacen->FieldByName(QStringLiteral("CodigoAlmacen"))->AsString();
    const QString lotes = MDAlmacen->ListaNumerosLote(almacen, CodigoActual(), {}, Decimal(), {});
    // The definition gives name, type and size for each of the three fields, with semicolons
    // between fields. The semicolons of the batch list are turned into bars for the hook. The
    // replacement works in place, so it is done on a copy.
    lista(QStringLiteral("Titulo=Detalle de Lotes en el Almacén ") + almacen +
              QStringLiteral("\r\nNumeroCampos=3\r\nDefinicionCampos=NumeroLote,ftString,20;Cantidad,ftFloat,0;"
                             "FechaCaducidad,ftDateTime,0\r\nModo=Consulta"),
          QString(lotes).replace(u';', u'|'));
}

// The item does not change its own check mark, so it is turned round here. That must come before
// the reload, which reads it to decide whether to send the stock bounds.
void TfALMAARTI::VerLotesconStockNegativoClick(TComponent *)
{
    VerLotesconStockNegativo->SetChecked(!VerLotesconStockNegativo->Checked());
    CargarDatosRegistro();
}

// The location belongs to a movement and not to the batch. The method finds that movement's
// number, lets the user edit its location and writes it back to MOVIMTO.
void TfALMAARTI::IntroducirlaUbicacin1Click(TComponent *)
{
    if (!MDAlmacen || !ModuloDatos || !MovLoteQuery->Active() || MovLoteQuery->IsEmpty())
        return;
    const QString articulo = MovLoteQuery->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    const QString lote = MovLoteQuery->FieldByName(QStringLiteral("NumeroLote"))->AsString();
    int numero = 0;
    // Fills in the number of the movement besides returning its location. A number still at zero
    // means the batch has no entry movement, so there is no record to write to.
    QString ubicacion = MDAlmacen->UbicacionLote(articulo, lote, numero);
    if (numero == 0) {
        MensajeAviso(QStringLiteral("¡El Número de Lote/Serie no tiene movimiento de entrada!"));
        return;
    }
    // The text starts out as the present location and is changed in place, so the same variable is
    // written below.
    MensajePedirTexto(QStringLiteral("Introduzca la Ubicación para el Número de Lote/Serie ") + lote +
                          QStringLiteral(":"),
                      ubicacion);
    // The key is passed as text ending in a semicolon, so movement 1523 goes as "1523;".
    ModuloDatos->EditarRegistroSinTabla(QStringLiteral("MOVIMTO"), QString::number(numero) + u';',
                                        QStringLiteral("Ubicacion"), ubicacion);
    // The grid shows the result of a query already read, so the record is loaded again to bring in
    // the new location.
    CargarDatosRegistro();
}

} // namespace qvn
