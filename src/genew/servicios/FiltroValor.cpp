#include "FiltroValor.h"

#include "SeleccionOpciones.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dbgrid/QVNHelpers.h>
#include <platform/data/Field.h>

namespace qvn {

namespace {

bool EsReal(TFieldType Tipo)
{
    return Tipo == TFieldType::ftFloat || Tipo == TFieldType::ftCurrency || Tipo == TFieldType::ftBCD ||
           Tipo == TFieldType::ftFMTBcd;
}

bool EsTexto(TFieldType Tipo)
{
    return Tipo == TFieldType::ftString || Tipo == TFieldType::ftWideString || Tipo == TFieldType::ftFixedChar ||
           Tipo == TFieldType::ftMemo || Tipo == TFieldType::ftWideMemo || Tipo == TFieldType::ftFmtMemo;
}

QString Limite(double Valor, bool Local)
{
    QString texto = ValorSQL(Valor);
    if (Local)
        texto.replace(texto.indexOf(QLatin1Char('.')), 1, QLatin1Char(','));
    return texto;
}

QString TextoPregunta(const QString &Operador)
{
    if (Operador == u"=")
        return QStringLiteral("Introduzca el valor del campo ");
    if (Operador == u"LIKE")
        return QStringLiteral("Introduzca un valor contenido en el campo ");
    if (Operador == u">=")
        return QStringLiteral("Introduzca el valor Desde ");
    return QStringLiteral("Introduzca el valor Hasta ");
}

// The field to filter: named by the options, chosen among the columns of a
// grid that selects whole rows, or the selected one.
QString CampoAFiltrar(const TQVNDBGrid &Grid, const QString &Opciones)
{
    const int campo = Opciones.indexOf(QLatin1String("Campo="));
    if (campo >= 0)
        return Opciones.mid(campo + 6).section(QLatin1Char(','), 0, 0);
    if (Grid.Options() & dgRowSelect) {
        QString lista;
        ListaCamposColumnasGrid(Grid, lista);
        QStringList campos = lista.split(QLatin1Char(','), Qt::SkipEmptyParts);
        campos.removeAll(QStringLiteral("GENEMLISLinea"));
        return SeleccionOpciones(QStringLiteral("Titulo=Seleccione el campo\r\nFormato=0,0,400,0"), campos);
    }
    return Grid.SelectedField() ? Grid.SelectedField()->FieldName() : QString();
}

} // namespace

QString OperadorFiltroValor(const QString &NombreItem)
{
    // Forms name their items with a case or a number of their own ("...Iguala1"): the name's start decides.
    if (NombreItem.startsWith(u"FiltrarRegistrosporValorIgual", Qt::CaseInsensitive))
        return QStringLiteral("=");
    if (NombreItem.startsWith(u"FiltrarRegistrosporContiene", Qt::CaseInsensitive))
        return QStringLiteral("LIKE");
    if (NombreItem.startsWith(u"FiltrarRegistrosporValorDesde", Qt::CaseInsensitive))
        return QStringLiteral(">=");
    return QStringLiteral("<=");
}

QString CondicionFiltroValor(const QString &Campo, TFieldType Tipo, const QString &Operador, const QString &Respuesta,
                             bool Local)
{
    if (EsReal(Tipo) && Operador != u"LIKE") {
        QString numero = Respuesta;
        if (numero.contains(QLatin1Char('.')) && numero.contains(QLatin1Char(',')))
            numero.remove(QLatin1Char('.'));
        const double valor = TextoAFloat(numero);
        const QString desde =
            QLatin1Char('(') + Campo + QStringLiteral(" >= ") + Limite(valor - 0.1, Local) + QLatin1Char(')');
        const QString hasta =
            QLatin1Char('(') + Campo + QStringLiteral(" <= ") + Limite(valor + 0.1, Local) + QLatin1Char(')');
        if (Operador == u"=")
            return desde + QStringLiteral(" AND ") + hasta;
        return Operador == u">=" ? desde : hasta;
    }
    if (Operador == u"LIKE")
        return QLatin1Char('(') + Campo + QStringLiteral(" LIKE ") +
               Entrecomillar(QLatin1Char('%') + Respuesta + QLatin1Char('%')) + QLatin1Char(')');
    return QLatin1Char('(') + Campo + QLatin1Char(' ') + Operador + QLatin1Char(' ') + Entrecomillar(Respuesta) +
           QLatin1Char(')');
}

bool FiltrarRegistrosporValorClick(TComponent *Sender, TQVNDBGrid *DBGrid, const QString &Opciones,
                                   QStringList *ListaFiltros)
{
    TDataSet *datos = DBGrid ? DBGrid->DataSet() : nullptr;
    if (!Sender || !datos)
        return false;
    const QString operador = OperadorFiltroValor(Sender->Name());
    const TField *seleccionado = DBGrid->SelectedField();
    if (operador == u"LIKE" && (!seleccionado || !EsTexto(seleccionado->DataType())))
        return false;
    const TDataSetState estado = datos->State();
    if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey ||
        (seleccionado && seleccionado->Calculated() && !ListaFiltros))
        return false;
    const QString nombre = CampoAFiltrar(*DBGrid, Opciones);
    if (nombre.isEmpty())
        return false;
    TField *campo = ObtenerCampoColumnaGrid(*DBGrid, nombre);
    if (!campo || (campo->Calculated() && (!ListaFiltros || operador == u"LIKE")))
        return false;
    QString respuesta = campo->AsString();
    MensajePedirTexto(TextoPregunta(operador) + AbreviarTexto(nombre, 1), respuesta);
    if (respuesta.isEmpty())
        return false;
    if (campo->Calculated()) {
        ListaFiltros->append(campo->FieldName() + QLatin1Char(';') + operador + QLatin1Char(';') + respuesta);
        datos->SetFiltered(false);
        datos->SetFiltered(true);
        return true;
    }
    auto *tabla = dynamic_cast<TQVNTable *>(datos);
    const QString condicion =
        CondicionFiltroValor(campo->FieldName(), campo->DataType(), operador, respuesta, tabla == nullptr);
    try {
        const QString anterior = tabla ? tabla->FiltroUsuario() : datos->Filter();
        const QString filtro = anterior.isEmpty() ? condicion : anterior + QStringLiteral(" AND ") + condicion;
        if (tabla)
            tabla->SetFiltroUsuario(filtro);
        else
            datos->SetFilter(filtro);
        if (!datos->Filtered())
            datos->SetFiltered(true);
        return true;
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No ha sido posible filtrar registros! Motivo: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace qvn
