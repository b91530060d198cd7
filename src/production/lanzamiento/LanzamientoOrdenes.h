// One manufacturing order as the launch dialog gathers it: the fields as
// typed, their defaults from the production, warehouse and quality
// parameters, the proposals and checks made as each is left or before a
// launch (with their questions and messages), the import of a customer order
// line and the launch with the copy of the route's electronic documents. No
// window: the dialog (fPRODORDA) shows and edits these fields, and the
// quotation form's silent launch fills and launches them directly.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qvn {

// The control whose leaving asks for a check; Ninguno is the final check
// before a launch, ImportarPedido the data just filled from an order line.
enum class TCampoLanzamiento
{
    Ninguno,
    NumeroOrden,
    Cantidad,
    CodigoArticulo,
    Version,
    CodRuta,
    NumeroLote,
    CodigoCliente,
    ImportarPedido,
};

struct TCamposLanzamiento
{
    QString NumeroOrden, TipoLanzamiento, Fecha, TipoOrden, Descripcion, Cantidad;
    QString CodigoArticulo, DescripcionArticulo, Version, CodRuta, NumeroLote;
    QString CodigoCliente, NombreCliente, NumeroPedido;
    QString FechaInicioPrevista, Situacion, FechaEntrega, CodigoAlmacen, Observaciones;
    bool IncluirEstructurasVar = false, ComprobacionDisponibilidadComponentes = false, OptimizarComponentes = false,
         CopiarDocEletronica = true;
};

class TLanzamientoOrdenes
{
public:
    TCamposLanzamiento Campos;
    QStringList ListaNumerosLoteReservados; // component ";" batch (further fields kept)
    bool EsImportacionPedido = false;
    bool LanzamientoSilencioso = false;
    QDateTime FechaEntrega; // invalid when the field is empty
    int NuevoNumeroOrdenLanzado = 0;

    // The fields as a new order starts: next number, today, quantity 1 and
    // the parameters' launch kind, series, batch and options.
    void Defectos();
    bool ValidacionDatosOK(TCampoLanzamiento Sender);
    // The pending quantities of the customer order lines typed become the
    // quantity; false, told, for a line that does not exist.
    bool CantidadLineasPedido();
    // A pending customer order line's data into the fields (appended to the
    // lines already there when the user says so), then checked.
    bool ImportarLineaPedido(int NumeroRegistro, int Linea);
    // Launches the checked order; NuevoNumeroOrdenLanzado is its number, 0
    // when it was not launched ("¡ No se ha podido lanzar la orden !").
    bool Lanzar();

    // A "SI" of the parameters of production (PARAPROD), warehouse and quality.
    static bool SiProduccion(const char *Campo);
    static bool SiAlmacen(const char *Campo);

private:
    bool ValidarNumeroOrden(TCampoLanzamiento Sender);
    bool ValidarArticulo(TCampoLanzamiento Sender);
    bool ValidarCliente(TCampoLanzamiento Sender);
    bool ValidarDisponibilidad();
    bool ValidarFechas();
    bool ValidarLineasPedido();
    void ProponerObservacionesRuta();
    void CargarOrdenReservada(int Numero);
    void CopiarDocumentacionRuta(int NumeroOrden);
    // Article and route the route field names (a generic route names another article's).
    QString ArticuloRuta() const;
    QString CodigoRuta() const;
    bool RutaGenerica() const;
};

// The quotation form's launch of a customer order line, without a window or
// questions after it: the order's number, 0 when none was launched.
int LanzamientoSilenciosoLineaPedido(int NumeroRegistro, int Linea);

// The order range the documents listing takes (and clears) when it opens.
extern int NumeroOrdenFabricacionDesde, NumeroOrdenFabricacionHasta;

} // namespace qvn
