// The quotation form's way into production: the shown route written as a
// work-order template, then the template form opened on it when the user
// wishes; and the chosen lines made one customer order, each line's route
// becoming its article's production route before its manufacturing order.
#include "Ocliofer.h"

#include "Oclimodu.h"
#include "PedidoDesdeOferta.h"
#include "RutasAuxiliares.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <orders/MDPedidos.h>
#include <platform/data/Field.h>
#include <platform/ui/DBGrids.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

namespace {

// Told when a component would have to be created by a user who may not.
bool ComponentesRefusados(const TClaveRuta &Ruta)
{
    // An empty document number stands for "no route", so there is nothing to check and the caller
    // may go on.
    if (Ruta.NumeroDocumento.isEmpty() || !ComponentesNoCreables(Ruta))
        return false;
    MensajeAviso(
        QStringLiteral("Algunos componentes no existen en el sistema y usted no tiene permisos para crear artículos."));
    return true;
}

} // namespace

// Works on a copy of the current route's key: an article chosen here completes the key for the
// template and is not written back to the route. The refusals and the abandoned choices return
// before GenerarPlantillaOT is called.
void TfOCLIOFER::pbExportar2_RutaAuxiliarClick(TComponent *)
{
    TClaveRuta ruta = ClaveRutaActual();
    if (ruta.NumeroDocumento.isEmpty() || ComponentesRefusados(ruta))
        return;
    if (ruta.CodigoArticulo.trimmed().isEmpty()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("La Ruta Auxiliar no tiene un Artículo definido. Debe escoger uno. ¿Desea "
                                           "continuar?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            return;
        // An empty search result makes value(0) yield an empty string, which ends the export just
        // below.
        ruta.CodigoArticulo = BuscarDato(QStringLiteral("ARTICULO"), 0, {}).toStringList().value(0);
        if (ruta.CodigoArticulo.isEmpty())
            return;
    }
    QString codigo;
    if (!GenerarPlantillaOT(ruta, Table11->FieldByName(QStringLiteral("Descripcion"))->AsString(),
                            Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), codigo))
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea revisar la nueva plantilla de OT generada?"), QStringLiteral("NO"),
                        respuesta);
    // The template has already been generated at this point. Answering NO, or lacking access to
    // the template program, just leaves it unopened.
    if (respuesta != u"SI" || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Introducción de Plantillas de Ordenes de Trabajo")))
        return;
    TForm *plantillas = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFABRORDP")), plantillas, QStringLiteral("fFABRORDP"));
}

// Gives the Linea values of the rows marked in the grid by visiting each record in turn, then puts
// the table back on the record it started from.
QList<int> TfOCLIOFER::LineasSeleccionadas()
{
    const auto linea = [this] { return Table2->FieldByName(QStringLiteral("Linea"))->AsInteger(); };
    // Read before moving: a move changes the grid's selection.
    const QList<int> filas = DBGridLineas->SelectedRows();
    // With no row marked, the current line is the selection, so the list holds one entry.
    if (filas.isEmpty())
        return {linea()};
    const int actual = Table2->RecNo();
    QList<int> lineas;
    for (int fila : filas) {
        // Grid rows count from 0 and record numbers from 1: row 0 is record 1, row 4 is record 5.
        Table2->SetRecNo(fila + 1);
        lineas << linea();
    }
    Table2->SetRecNo(actual);
    return lineas;
}

// All questions and checks come before GenerarPedidoDesdeOferta, so leaving early creates nothing.
// Once the order exists, the manufacturing orders are launched one by one, and a line that cannot
// be launched does not stop the next.
void TfOCLIOFER::LanzarPedidoYOdenesClick(TComponent *)
{
    // A header or line still being edited stops the launch without a message, since the order is
    // generated from the quotation's number and line numbers, not from the values on screen.
    if (Editando(Table1) || Editando(Table2) || Table2->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer lanzar el pedido y las órdenes de fabricación de las "
                                       "líneas seleccionadas?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI" || (RutasActivadas() && ComponentesRefusados(ClaveRutaActual())))
        return;
    const int numero = CampoClave()->AsInteger();
    const QList<int> lineas = LineasSeleccionadas();
    if (const int conPedido = LineaConPedido(numero, lineas); conPedido != 0) {
        MensajeAviso(QStringLiteral("La línea ") + QString::number(conPedido) +
                     QStringLiteral(" ya tiene pedido asociado."));
        return;
    }
    // Each answer is kept in its form member and asked for while that member is empty. A later
    // launch therefore reuses it without asking, as long as the member keeps its value.
    for (const auto &[respuesta, pregunta] :
         {std::pair{&CopiarDescAmpliadaArticulo, "¿Desea copiar la descripción ampliada de las líneas de la oferta al "
                                                 "artículo correspondiente?"},
          std::pair{&CopiarDocumentacionElectronicaAlPedido,
                    "¿Desea copiar la documentación electrónica de la oferta al pedido?"}})
        if (respuesta->isEmpty()) {
            QString elegida;
            MensajeConfirmacion(QString::fromUtf8(pregunta), QStringLiteral("NO"), elegida);
            *respuesta = elegida == u"SI" ? QStringLiteral("SI") : QStringLiteral("NO");
        }
    // Stays at -1 unless the parameters ask for a series; then the lowest code in SERIE is
    // proposed and the user may change it.
    int serie = -1;
    if (MDPedidos) {
        TModuloDatos::RefrescarTabla(MDPedidos->Parametros);
        const TField *series =
            MDPedidos->Parametros->Active() ? MDPedidos->Parametros->FindField(QStringLiteral("Series")) : nullptr;
        if (series && series->AsString().trimmed() == u"SI") {
            QString codigo = bd::Valor(QStringLiteral("SELECT MIN(Codigo) FROM SERIE")).toString();
            MensajePedirTexto(QStringLiteral("Introduzca la Serie por Defecto:"), codigo);
            serie = codigo.trimmed().toInt();
        }
    }
    const TPedidoDesdeOferta pedido =
        GenerarPedidoDesdeOferta(numero, lineas, serie,
                                 {.DescripcionAmpliadaArticulo = CopiarDescAmpliadaArticulo == u"SI",
                                  .DocumentacionElectronica = CopiarDocumentacionElectronicaAlPedido == u"SI"});
    // Register number 0 marks an order that was not created; Motivo then carries the text for the
    // user.
    if (pedido.NumeroRegistro == 0)
        MensajeAviso(pedido.Motivo);
    else
        for (int linea : lineas)
            LanzarOrdenFabricacionLinea(pedido.NumeroRegistro, numero, linea);
    Table2->Refresh();
}

// Launches one quotation line. Failures are reported in a message and not returned, so the
// caller's loop carries on.
void TfOCLIOFER::LanzarOrdenFabricacionLinea(int NumeroRegistro, int NumeroOferta, int Linea)
{
    const QString articulo =
        bd::Valor(QStringLiteral("SELECT CodigoArticulo FROM LOFERTA WHERE NumeroOferta = ? AND Linea = ?"),
                  {NumeroOferta, Linea})
            .toString();
    if (articulo.trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("¡La línea del pedido debe contener un artículo!"));
        return;
    }
    // The order is made on the article's production route, which the line's route becomes first.
    const QString documento = DocumentoLineaOferta(NumeroOferta, Linea);
    if (RutasActivadas() && TieneRutaAuxiliar(documento)) {
        // The route must be filed under the line's own article. If no such row is found, no
        // production route is generated and the launch goes on.
        const QVariantMap ruta =
            bd::Fila(QStringLiteral("SELECT CodigoRuta FROM RUTAAUX WHERE NumeroDocumento = ? AND CodigoArticulo = ?"),
                     {documento, articulo});
        QString codigo;
        if (!ruta.isEmpty())
            GenerarRutaProduccion({documento, articulo, ruta.value(QStringLiteral("CodigoRuta")).toString()}, codigo);
    }
    // The order numbers its own lines, so the line is looked up through LineaOferta instead of
    // reusing the quotation's number. A missing row gives 0.
    const int lineaPedido =
        bd::Valor(QStringLiteral("SELECT Linea FROM LPEDIDO WHERE NumeroRegistro = ? AND LineaOferta = ?"),
                  {NumeroRegistro, Linea})
            .toInt();
    const auto &lanzar = TMDOfertas::Ganchos().LanzarOrdenFabricacion;
    // An unset hook counts as a result of 0, so it gives the same warning as a launch that failed.
    if ((lanzar ? lanzar(NumeroRegistro, lineaPedido) : 0) == 0)
        MensajeAviso(QStringLiteral("No ha sido posible lanzar la Orden de Fabricación de la Línea ") +
                     QString::number(Linea));
}

} // namespace qvn
