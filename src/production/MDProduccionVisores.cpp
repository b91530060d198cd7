// The records behind an order in the shared detail-list viewer: its work
// reports, material reports, the purchase lines of an external operation,
// the customer order lines it serves and the components of a component.
// Codes reach the statement through the shared quoting routine, numbers as
// integers.
#include "MDProduccion.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/VisorConsulta.h>

namespace qvn {

namespace {

// The viewer is a hook that may not be set, in which case nothing is shown and no error is given.
// Each column is a text "heading,field,number", and the list goes over as one text with a line per
// column, so its field names have to match those in the SELECT.
void MostrarDetalle(const QString &Titulo, const QString &Sentencia, const QStringList &Columnas)
{
    if (const TVisorConsulta &visor = VisorConsulta())
        visor(Titulo, Sentencia, Columnas.join(QStringLiteral("\r\n")), {});
}

} // namespace

// A NumeroSecuencia of 0 stands for the whole order. The same test decides the extra column, the
// title and the filter, and the three must stay in step.
void TMDProduccion::VerDetalledePartesdeTrabajo(int NumeroOrden, int NumeroSecuencia)
{
    const QString orden = QString::number(NumeroOrden);
    QStringList columnas{QStringLiteral("Oper,CodigoOperario,33"), QStringLiteral("Fecha,Fecha,53")};
    // Over a whole order the reports of several sequences are mixed, so the column is needed to
    // tell them apart. With a single sequence it would repeat the number already in the title.
    if (NumeroSecuencia == 0)
        columnas << QStringLiteral("Sec,NumeroSecuencia,33");
    columnas << QStringLiteral("Proceso,CodigoProceso,51") << QStringLiteral("Cantidad,CantidadTerminada,57")
             << QStringLiteral("Defctuosas,CantidadDefectuosas,57")
             << QStringLiteral("Recuperab,CantidadRecuperable,57") << QStringLiteral("T.Prep,TiempoPreparacion,57")
             << QStringLiteral("T.Ejec,TiempoEjecucion,57") << QStringLiteral("T.Oper,TiempoOperario,57")
             << QStringLiteral("GA,GradoAvance,17");
    // Order 12 alone is titled with "12", and sequence 30 of it with "12/30". The statement reads
    // NumeroSecuencia in both cases, although the column is shown only for the whole order.
    MostrarDetalle(NumeroSecuencia == 0 ? QStringLiteral("Detalle de Partes de Trabajo de la Orden: ") + orden
                                        : QStringLiteral("Detalle de Partes de Trabajo de la Orden/Secuencia: ") +
                                              orden + u'/' + QString::number(NumeroSecuencia),
                   QStringLiteral("SELECT CodigoOperario, Fecha, NumeroSecuencia, CodigoProceso, CantidadTerminada, "
                                  "CantidadDefectuosas, CantidadRecuperable, TiempoPreparacion, TiempoEjecucion, "
                                  "TiempoOperario, GradoAvance FROM PARTE WHERE NumeroOrden = ") +
                       orden +
                       (NumeroSecuencia == 0
                            ? QString()
                            : QStringLiteral(" AND NumeroSecuencia = ") + QString::number(NumeroSecuencia)),
                   columnas);
}

// An empty CodigoComponente asks for the materials of the whole order. The component column then
// comes first and the filter on it is left out.
void TMDProduccion::VerDetalledePartesdeMateriales(int NumeroOrden, const QString &CodigoComponente)
{
    const QString orden = QString::number(NumeroOrden);
    QStringList columnas;
    if (CodigoComponente.isEmpty())
        columnas << QStringLiteral("Componente,CodigoComponente,67");
    columnas << QStringLiteral("Material,CodigoMaterial,67") << QStringLiteral("Descripción,Descripcion,140")
             << QStringLiteral("Fecha,Fecha,53") << QStringLiteral("Cantidad,Cantidad,57")
             << QStringLiteral("Precio,Precio,57") << QStringLiteral("Importe,Importe,57");
    // The title carries the component's code as it is; only the copy that goes into the statement
    // is quoted.
    MostrarDetalle(
        CodigoComponente.isEmpty() ? QStringLiteral("Detalle de Partes de Materiales de la Orden: ") + orden
                                   : QStringLiteral("Detalle de Partes de Materiales de la Orden/Componente: ") +
                                         orden + u'/' + CodigoComponente,
        QStringLiteral("SELECT CodigoComponente, CodigoMaterial, Descripcion, Fecha, Cantidad, Precio, "
                       "Importe FROM PARTMAT WHERE NumeroOrden = ") +
            orden +
            (CodigoComponente.isEmpty() ? QString()
                                        : QStringLiteral(" AND CodigoComponente = ") + Entrecomillar(CodigoComponente)),
        columnas);
}

// Finds the purchase lines through a text in their article code: for order 12 and sequence 30 it
// is "OF:12/30". The lines must hold exactly this form, so a change here has to match whatever
// writes them. Unlike in the work reports, a sequence of 0 is no wildcard and would look for
// "OF:12/0".
void TMDProduccion::VerDetalledePedidosaProveedorOrden(int NumeroOrden, int NumeroSecuencia)
{
    const QString referencia =
        QStringLiteral("OF:") + QString::number(NumeroOrden) + u'/' + QString::number(NumeroSecuencia);
    // The inner join leaves out lines whose supplier has no record in PROVEEDR.
    MostrarDetalle(QStringLiteral("Detalle de Pedidos a Proveedor de la Orden: ") + QString::number(NumeroOrden),
                   QStringLiteral("SELECT T1.NumeroPedido, T1.Linea, T1.CodigoProveedor, T2.Nombre, T1.Fecha, "
                                  "T1.FechaEntrega, T1.Cantidad, T1.Precio FROM LPEDIDOC T1 JOIN PROVEEDR T2 ON "
                                  "T2.Codigo = T1.CodigoProveedor WHERE T1.CodigoArticulo = ") +
                       Entrecomillar(referencia),
                   {QStringLiteral("N.Pedido,NumeroPedido,53"), QStringLiteral("Línea,Linea,33"),
                    QStringLiteral("Proveedor,CodigoProveedor,53"), QStringLiteral("Nombre,Nombre,120"),
                    QStringLiteral("Fecha,Fecha,60"), QStringLiteral("FechaEntrega,FechaEntrega,60"),
                    QStringLiteral("Cantidad,Cantidad,57"), QStringLiteral("Precio,Precio,57")});
}

void TMDProduccion::VerDetalledePedidosdeClienteOrden(int NumeroOrden)
{
    const QString lista =
        bd::Valor(QStringLiteral("SELECT NumeroPedido FROM ORDEN WHERE Numero = ?"), {NumeroOrden}).toString();
    QStringList condiciones;
    for (const QString &item : lista.split(u',')) {
        // A blank item ends the list. An order with no text gives a single empty item, so it also
        // stops here and nothing is shown.
        if (item.trimmed().isEmpty())
            break;
        bool registro = false, linea = false;
        const int numero = item.section(u'/', 0, 0).trimmed().toInt(&registro);
        // Takes everything after the first slash, so "345/2/1" leaves "2/1", which is not a
        // number, and "345" leaves an empty text. Both are rejected below.
        const int numeroLinea = item.section(u'/', 1).trimmed().toInt(&linea);
        // A wrong item is told and skipped, and the valid ones after it are still shown.
        if (!registro || !linea) {
            MensajeAviso(QStringLiteral("¡La línea de pedido ") + item.trimmed() + QStringLiteral(" no es válida!"));
            continue;
        }
        condiciones << QStringLiteral("(T1.NumeroRegistro = ") + QString::number(numero) +
                           QStringLiteral(" AND T1.Linea = ") + QString::number(numeroLinea) + u')';
    }
    // With no condition the statement would end in a bare WHERE, which is not valid SQL.
    if (condiciones.isEmpty())
        return;
    MostrarDetalle(QStringLiteral("Detalle de Pedidos de Cliente de la Orden: ") + QString::number(NumeroOrden),
                   QStringLiteral("SELECT T1.NumeroRegistro, T1.Linea, T1.Fecha, T1.CodigoCliente, T2.Nombre, "
                                  "T1.SuLineaPedido, T1.Cantidad, T1.FechaEntrega, T1.Estado FROM LPEDIDO T1 JOIN "
                                  "CLIENTE T2 ON T2.Codigo = T1.CodigoCliente WHERE ") +
                       condiciones.join(QStringLiteral(" OR ")),
                   {QStringLiteral("N.Registro,NumeroRegistro,53"), QStringLiteral("Línea,Linea,33"),
                    QStringLiteral("Fecha,Fecha,53"), QStringLiteral("Cliente,CodigoCliente,53"),
                    QStringLiteral("Nombre,Nombre,120"), QStringLiteral("S/Lin,SuLineaPedido,33"),
                    QStringLiteral("Cantidad,Cantidad,53"), QStringLiteral("F.Entrega,FechaEntrega,53"),
                    QStringLiteral("Estado,Estado,53")});
}

// CodigoArticulo is the parent here, and the rows are the components that go into it within the
// order. A NumeroOperacion of 0 takes those of all its operations; another value narrows both the
// title and the filter to one.
void TMDProduccion::VerDetalledeComponentesOrden(int NumeroOrden, const QString &CodigoArticulo, int NumeroOperacion)
{
    const QString orden = QString::number(NumeroOrden);
    // The operation column is shown in both cases, unlike the sequence column of the work reports.
    // The inner join leaves out components with no record in ARTICULO.
    MostrarDetalle(
        NumeroOperacion == 0
            ? QStringLiteral("Detalle de Componentes de la Orden/Componente: ") + orden + u'/' + CodigoArticulo
            : QStringLiteral("Detalle de Componentes de la Orden/Componente/Op: ") + orden + u'/' + CodigoArticulo +
                  u'/' + QString::number(NumeroOperacion),
        QStringLiteral("SELECT T1.NumeroOrden, T1.CodigoComponente, T2.Descripcion, T1.Cantidad, T1.Tipo, "
                       "T1.NumeroOperacion FROM CORDEN T1 JOIN ARTICULO T2 ON T2.Codigo = "
                       "T1.CodigoComponente WHERE T1.NumeroOrden = ") +
            orden + QStringLiteral(" AND T1.CodigoArticulo = ") + Entrecomillar(CodigoArticulo) +
            (NumeroOperacion == 0 ? QString()
                                  : QStringLiteral(" AND T1.NumeroOperacion = ") + QString::number(NumeroOperacion)),
        {QStringLiteral("Componente,CodigoComponente,67"), QStringLiteral("Descripcioón,Descripcion,180"),
         QStringLiteral("Cantidad,Cantidad,53"), QStringLiteral("Tipo,Tipo,53"),
         QStringLiteral("Op,NumeroOperacion,33")});
}

} // namespace qvn
