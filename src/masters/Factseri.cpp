#include "Factseri.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/base/Exception.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBGrids.h>

namespace qvn {

namespace {

TColumnaMaestro Lookup(const char *campo, const char *titulo, const char *tabla, const char *resultado,
                       const char *local)
{
    TColumnaMaestro c = ColumnaMaestro(campo, titulo);
    c.TablaLookup = QString::fromUtf8(tabla);
    c.ClaveLookup = QStringLiteral("Codigo");
    c.ResultadoLookup = QString::fromUtf8(resultado);
    c.CampoLookup = QString::fromUtf8(local);
    return c;
}

TDeclaracionMaestro DeclaracionSeries()
{
    TDeclaracionMaestro d;
    d.Caption = QStringLiteral("Maestro de Series");
    d.Tabla = QStringLiteral("SERIE");
    d.Disposicion = TDeclaracionMaestro::TDisposicion::Rejilla;
    d.Dimension = TDeclaracionMaestro::TDimension::Estandar;
    d.MantenerNombreTabla = true;
    d.RangoClave = QPair<qint64, qint64>(0, 999999999);
    d.Contador = false;
    d.AvisoModificacion =
        QStringLiteral("¡Imposible modificar el registro!. Es posible que esté siendo modificado por otro usuario.");
    d.Campos = {{QStringLiteral("Codigo"), TFieldType::ftInteger, 0},
                {QStringLiteral("Descripcion"), TFieldType::ftString, 40},
                {QStringLiteral("FormaPago"), TFieldType::ftSmallint, 0},
                {QStringLiteral("ModalidadIVA"), TFieldType::ftString, 15},
                {QStringLiteral("NumeroDigitos"), TFieldType::ftSmallint, 0},
                {QStringLiteral("Funcion"), TFieldType::ftString, 50},
                {QStringLiteral("EmpresaContable"), TFieldType::ftSmallint, 0},
                {QStringLiteral("CodigoCuentaContable"), TFieldType::ftString, 10}};
    TColumnaMaestro codigo = ColumnaMaestro("Codigo", "Código");
    codigo.Formato = QStringLiteral("0");
    TColumnaMaestro formaPago = Lookup("DescripcionFormaPago", "Forma Pago", "FPAGO", "Descripcion", "FormaPago");
    TColumnaMaestro descripcion = ColumnaMaestro("Descripcion", "Descripción");
    descripcion.Ancho = 28;
    formaPago.Ancho = 20;
    d.Columnas = {
        codigo,
        descripcion,
        formaPago,
        ColumnaMaestro("ModalidadIVA", "IVA", TfFACTSERI::ModalidadesIVA(), true),
        ColumnaMaestro("NumeroDigitos", "Nº Dig",
                       {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                        QStringLiteral("8"), QStringLiteral("9")}),
        ColumnaMaestro("Funcion", "Función",
                       {QStringLiteral("Facturas Normales"), QStringLiteral("Facturas Rectificativas"),
                        QStringLiteral("Facturas de Terceros"), QStringLiteral("Facturas Proforma"),
                        QStringLiteral("Facturas sin Encadenamiento"), QStringLiteral("Facturas Autoencadenadas"),
                        QStringLiteral("Facturas Simplificadas"), QStringLiteral("Facturas Art.17 TBAI"),
                        QStringLiteral("Facturas Clave R.Especial 15")}),
        ColumnaMaestro("CodigoCuentaContable", "Cuenta Contable"),
        Lookup("NombreEmpresaContable", "Empresa Contable", "EMPRESA", "Nombre", "EmpresaContable")};
    d.Columnas[5].Ancho = 26; // Función
    d.Columnas[7].Ancho = 24; // Empresa Contable
    d.Defectos = {{QStringLiteral("ModalidadIVA"), QStringLiteral("Normal")}};
    return d;
}

} // namespace

const TMetaClass &TfFACTSERI::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfFACTSERI"), &TFormMaestro::StaticMetaClass());
    return meta;
}

TfFACTSERI::TfFACTSERI(TComponent *AOwner) : TFormMaestro(AOwner, QStringLiteral("fFACTSERI"), DeclaracionSeries())
{}

const QStringList &TfFACTSERI::ModalidadesIVA()
{
    static const QStringList modalidades{QStringLiteral("S/Cuenta"),       QStringLiteral("Normal"),
                                         QStringLiteral("Normal+Rgo"),     QStringLiteral("Sin IVA"),
                                         QStringLiteral("IVA Incluido"),   QStringLiteral("Alternativo"),
                                         QStringLiteral("Alternativo+Rgo")};
    return modalidades;
}

// An empty account passes; any other must be a ledger account.
bool TfFACTSERI::CuentaValida()
{
    const QString cuenta = Table1->FieldByName(QStringLiteral("CodigoCuentaContable"))->AsString().trimmed();
    if (cuenta.isEmpty() || (ModuloDatos && ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("CUENTA"), cuenta)))
        return true;
    MensajeAviso(QStringLiteral("¡No existe la cuenta!"));
    return false;
}

bool TfFACTSERI::ModalidadValida() const
{
    return ModalidadesIVA().contains(Table1->FieldByName(QStringLiteral("ModalidadIVA"))->DisplayText());
}

// Every part runs (each may warn); any failure keeps the row in edit.
void TfFACTSERI::ComprobarRegistro()
{
    bool valida = CuentaValida();
    const QString solapadas =
        ModuloDatos ? ModuloDatos->GetSerieSolapada(Table1->FieldByName(QStringLiteral("Codigo"))->AsString(),
                                                    Table1->FieldByName(QStringLiteral("NumeroDigitos"))->AsInteger())
                    : QString();
    if (!solapadas.isEmpty()) {
        MensajeAviso(QStringLiteral("¡La serie ") + solapadas + QStringLiteral(" y la actual se solapan!"));
        valida = false;
    }
    if (!ModalidadValida() || !valida)
        Abort();
}

void TfFACTSERI::ComprobarColumna(TColumn *Columna)
{
    const QString campo = Columna ? Columna->FieldName() : QString();
    if (campo.compare(QLatin1String("CodigoCuentaContable"), Qt::CaseInsensitive) == 0 && !CuentaValida())
        Abort();
    if (campo.compare(QLatin1String("ModalidadIVA"), Qt::CaseInsensitive) == 0 && !ModalidadValida())
        Abort();
}

// No series goes while an invoice is numbered in its block. A failed look-up
// refuses the deletion with its reason; a company without invoices has none.
void TfFACTSERI::ComprobarEliminacion()
{
    if (!ModuloDatos)
        return;
    qint64 minimo = 0, maximo = 0;
    ModuloDatos->GetRangoSerie(Table1->FieldByName(QStringLiteral("Codigo"))->AsLargeInt(), minimo, maximo);
    bool hayFacturas = false;
    try {
        auto consulta = ModuloDatos->Conexion(QStringLiteral("Database"))
                            ->Conexion()
                            ->Prepare(QStringLiteral("SELECT TOP 1 NumeroFactura FROM FACTURA "
                                                     "WHERE NumeroFactura >= ? AND NumeroFactura <= ?"));
        consulta->Bind(0, minimo);
        consulta->Bind(1, maximo);
        consulta->Execute();
        hayFacturas = consulta->Next();
    } catch (const sql::SqlError &error) {
        if (error.kind() != sql::SqlError::Kind::MissingObject) {
            MensajeAviso(error.text());
            Abort();
        }
    }
    if (hayFacturas) {
        MensajeAviso(QStringLiteral("No es posible eliminar la serie porque tiene facturas relacionadas"));
        Abort();
    }
}

// The ledger-account search on "Cuenta Contable"; elsewhere only the edit starts.
void TfFACTSERI::DobleClickRejilla()
{
    if (Table1->State() == TDataSetState::dsBrowse) {
        try {
            Table1->Edit();
        } catch (const std::exception &) {
            return;
        }
    }
    TField *campo = DBGrid1->SelectedField();
    if (!campo || campo->FieldName().compare(QLatin1String("CodigoCuentaContable"), Qt::CaseInsensitive) != 0)
        return;
    QVariantList valores;
    if (BuscarDatoFiltrado(QStringLiteral("CUENTA"), 0, QString(), valores) && !valores.isEmpty())
        campo->SetText(valores.first().toString());
}

} // namespace qvn
