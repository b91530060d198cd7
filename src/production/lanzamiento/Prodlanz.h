// The launch of manufacturing orders (global instance fPRODLANZ, created with
// the company's data modules): an article's route turned into an order
// header (ORDEN), the components of each launched assembly (CORDEN), the
// operations priced by work centre and operator or by the subcontractor's
// terms (OORDEN) with their alternatives (OORDALT), the customer order's
// variable structures applied, inspection reports asked for internal
// operations, independent orders per sub-assembly, the customer order lines
// marked and generic routes resolved. A launch is one unit of work: it writes
// all of that or nothing, and a declined or failed launch leaves the number
// free (and a reserved order it was to replace in place).
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace qvn {

class TOutline;

class TfPRODLANZ : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TfPRODLANZ(TComponent *AOwner = nullptr);
    ~TfPRODLANZ() override;

    // What a caller launches.
    struct TDatosLanzamiento
    {
        QString OrigenLLamada;
        int NumeroOrden = 0;     // 0: the next number of ORDEN
        QString TipoLanzamiento; // "Nivel Inmediato", "Todos los Niveles", "Ordenes Independientes"
        QString TipoOrden;
        QString Descripcion; // empty: the article's
        QString CodigoArticulo;
        int CodigoCliente = 0;
        Decimal Cantidad;
        QString NumeroPedido; // customer order lines "register/line", "," between them
        QDateTime FechaOrden;
        QDateTime FechaEntrega; // stored less the safety days
        QDateTime FechaInicioPrevista;
        QString CodigoRuta; // or "Generica:" + article + ";" + route
        QString NumeroLote;
        QString NumerosLoteReservados;
        bool IncluirEstructurasVariables = false;
        bool OptimizarComponentes = false;
        QString Situacion = QStringLiteral("Abierta"); // or "Reservada": the header only
        QString CodigoAlmacen;
        QString Observaciones;
        // A reserved order this launch replaces: deleted in the same unit of work.
        int OrdenReservada = 0;
    };

    // True when an order was launched, its number (for independent orders
    // the main one) in NuevoNumeroOrden; false, 0 and nothing written when
    // the user declined an article without operations, a customer order line
    // is not "register/line" or a row could not be stored.
    bool LanzamientoOrden(const TDatosLanzamiento &Datos, int &NuevoNumeroOrden);

    // Callers without a visible dialog launch without the progress window.
    bool LanzamientoOrdenSinMensajeProgreso = false;

    // Customer order lines as (register, line); false for an item that is not two integers.
    static bool LineasPedido(const QString &NumeroPedido, QList<QPair<int, int>> &Lineas, QString &Incorrecta);

private:
    struct TLanzamiento;
    struct TArbol;
    bool Lanzar(TLanzamiento &L);
    bool PreguntarSinOperaciones(TLanzamiento &L, const TArbol &Arbol);
    int EscribirOrden(TLanzamiento &L, const QString &Articulo, const QString &Ruta, const Decimal &Cantidad,
                      const QString &TipoLanzamiento, int OrdenPrincipal);
    void EscribirComponentes(TLanzamiento &L, int NumeroOrden, const TArbol &Arbol, int Item,
                             const QString &TipoLanzamiento);
    void EscribirOperaciones(TLanzamiento &L, int NumeroOrden, const TArbol &Arbol, int Item, const Decimal &Cantidad,
                             int &Secuencia);
};

extern TfPRODLANZ *fPRODLANZ;

} // namespace qvn
