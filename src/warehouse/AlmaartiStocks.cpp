// The article master's stock views: the batches with stock and where each
// was put, and the stock of each of the article's versions, read from the
// stock ledger when their page is shown.
#include "Almaarti.h"

#include "MDAlmacen.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

void TfALMAARTI::CrearVistasStock()
{
    const int ancho = Declaracion().Ancho - 40;
    const auto alto = [this](int y) { return std::max(80, Declaracion().Alto - 140 - y); };

    MovLoteQuery = Add<TQVNQuery>(QStringLiteral("MovLoteQuery"), [](TQVNQuery &q) {
        q.SetDatabaseName(AliasDatabase);
        q.SetReadOnly(true);
    });
    DSMovLote =
        Add<TQVNDataSource>(QStringLiteral("DSMovLote"), [this](TQVNDataSource &d) { d.SetDataSet(MovLoteQuery); });
    const int yLotes = FinPagina(QStringLiteral("PaginaLotes"));
    DBGridLotes = Add<TQVNDBGrid>(Pagina(QStringLiteral("PaginaLotes")), QStringLiteral("DBGridLotes"),
                                  TBounds{8, yLotes, ancho, alto(yLotes)}, [this](TQVNDBGrid &g) {
                                      g.SetDataSource(DSMovLote);
                                      g.SetReadOnly(true);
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

    const int yVersiones = FinPagina(QStringLiteral("PaginaVersiones"));
    StringGrid1 = Add<TStringGrid>(Pagina(QStringLiteral("PaginaVersiones")), QStringLiteral("StringGrid1"),
                                   TBounds{8, yVersiones, 420, alto(yVersiones)}, [](TStringGrid &g) {
                                       g.SetColCount(3);
                                       g.SetRowCount(2);
                                       g.SetFixedRows(1);
                                       g.SetColWidths(0, 200);
                                       g.SetColWidths(1, 150);
                                       g.SetCells(0, 0, QStringLiteral("Versión"));
                                       g.SetCells(1, 0, QStringLiteral("Existencias"));
                                   });
}

void TfALMAARTI::ActualizarTituloLotes()
{
    TField *serie = Table1->Active() ? Table1->FindField(QStringLiteral("ControlNumerosSerie")) : nullptr;
    const bool numerosSerie = serie && serie->AsString() == u"SI";
    Pagina(QStringLiteral("PaginaLotes"))
        ->SetCaption(numerosSerie ? QStringLiteral("Números Serie") : QStringLiteral("Lotes"));
    DBGridLotes->Columns().Items(0)->Title().SetCaption(numerosSerie ? QStringLiteral("Número Serie")
                                                                     : QStringLiteral("Lote"));
}

void TfALMAARTI::CargarVistasStock(const QString &Codigo)
{
    if (!MDAlmacen || Codigo.isEmpty())
        return;
    TTabSheet *activa = PageControl1->ActivePage();
    const QDateTime hoy(Clock::Today(), QTime(0, 0));
    if (activa == Pagina(QStringLiteral("PaginaLotes"))) {
        const QDateTime inventario = MDAlmacen->FechaUltimoInventario(Codigo, hoy);
        QString parametros =
            QStringLiteral("DesdeFecha=") +
            (inventario.isValid() ? inventario.date() : QDate(1899, 12, 30)).toString(QStringLiteral("dd/MM/yyyy")) +
            QStringLiteral("\r\nHastaFecha=") + hoy.date().toString(QStringLiteral("dd/MM/yyyy"));
        // With the bounds, every batch that moved; without them only those with stock.
        if (VerLotesconStockNegativo->Checked())
            parametros += QStringLiteral("\r\nDesdeStock=-999999999\r\nHastaStock=999999999");
        MDAlmacen->CargarDatosMovLote(MovLoteQuery, Codigo, parametros);
        if (TField *stock = MovLoteQuery->Active() ? MovLoteQuery->FindField(QStringLiteral("StockLote")) : nullptr)
            stock->SetDisplayFormat(QStringLiteral("#,###.##"));
    }
    if (activa == Pagina(QStringLiteral("PaginaVersiones"))) {
        QStringList versiones = Table1->FieldByName(QStringLiteral("OtrasVersiones"))->AsString().split(u'\n');
        for (QString &v : versiones)
            v = v.trimmed();
        StringGrid1->SetRowCount(std::max(2, int(versiones.size()) + 1));
        for (int fila = 1; fila < StringGrid1->RowCount(); ++fila) {
            const QString version = versiones.value(fila - 1);
            StringGrid1->SetCells(0, fila, version);
            StringGrid1->SetCells(1, fila,
                                  version.isEmpty() ? QString()
                                                    : FormatFloat(SesionAplicacion.PlantillasNumericas[1],
                                                                  MDAlmacen->StockVersion(Codigo, version)));
        }
    }
}

void TfALMAARTI::VerLotesconStockNegativoClick(TComponent *)
{
    VerLotesconStockNegativo->SetChecked(!VerLotesconStockNegativo->Checked());
    CargarDatosRegistro();
}

void TfALMAARTI::IntroducirlaUbicacin1Click(TComponent *)
{
    if (!MDAlmacen || !ModuloDatos || !MovLoteQuery->Active() || MovLoteQuery->IsEmpty())
        return;
    const QString articulo = MovLoteQuery->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    const QString lote = MovLoteQuery->FieldByName(QStringLiteral("NumeroLote"))->AsString();
    int numero = 0;
    QString ubicacion = MDAlmacen->UbicacionLote(articulo, lote, numero);
    if (numero == 0) {
        MensajeAviso(QStringLiteral("¡El Número de Lote/Serie no tiene movimiento de entrada!"));
        return;
    }
    MensajePedirTexto(QStringLiteral("Introduzca la Ubicación para el Número de Lote/Serie ") + lote +
                          QStringLiteral(":"),
                      ubicacion);
    ModuloDatos->EditarRegistroSinTabla(QStringLiteral("MOVIMTO"), QString::number(numero) + u';',
                                        QStringLiteral("Ubicacion"), ubicacion);
    CargarDatosRegistro();
}

} // namespace qvn
