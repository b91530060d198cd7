/*
 * Describes and runs the record form for one supplier and article pair. The declaration function
 * fixes the table, the two-part key, the pages and the captions, and registration hands it over
 * together with the form class. The constructor adds the range table and builds the fields of
 * Table1. From then on the form supplies what is particular to suppliers: the two calculated names
 * and the PROVEEDR lookups and messages. The base classes do the rest.
 */
#include "Ccomepra.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <platform/data/Field.h>

namespace qvn {

// NombreProveedor and DescripcionArticulo are declared like the other columns but with an empty
// caption. They hold no stored data: Table1CalcFields fills them from the key.
TDeclaracionMaestro DeclaracionEspecificacionesProveedor()
{
    // One mask for the price and the three discounts; the constructor repeats the same text for
    // the grid of ranges, so a change here needs one there.
    const TOpcionesColumna cifra{.Formato = "#,###.##"};
    return TMaestro("fCCOMEPRA", "PROVARTI", "Maestro de Especificaciones Proveedor-Artículo")
        .Tamano(652, 400)
        .MantenerNombreTabla()
        .Clave("CodigoProveedor", "CodigoArticulo")
        .RangoClave(1, 999999999)
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .AvisoAlta("¡ El registro no ha sido grabado !")
        .Columna("CodigoProveedor", "Código Proveedor")
        .Columna("NombreProveedor", "")
        .Columna("CodigoArticulo", "Código Artículo")
        .Columna("DescripcionArticulo", "")
        .Pagina("PaginaGeneral", "General")
        .Columna("CodigoAlternativo", "Código Alternativo")
        .Columna("Descripcion", "Descripción")
        .Columna("DescripcionAmpliada", "D.Ampliada", {.Alto = 40})
        .Columna("PrecioCompra", "Precio Compra", cifra)
        .Columna("DtoLinea1", "Dtos.Linea", cifra)
        .Columna("DtoLinea2", "", cifra)
        .Columna("DtoLinea3", "", cifra)
        .Columna("CuentaCompras", "Cuenta Compras")
        .Columna("NumeroPlano", "Número Plano")
        .Pagina("PaginaRango", "Rango");
}

TfCCOMEPRA::TfCCOMEPRA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormEspecificacion(AOwner, std::move(Declaracion), QStringLiteral("PROVARTR"),
                          {{QStringLiteral("DesdeFecha"), QStringLiteral("Desde Fecha")},
                           {QStringLiteral("HastaFecha"), QStringLiteral("Hasta Fecha")},
                           {QStringLiteral("DesdeCantidad"), QStringLiteral("Desde Cantidad")},
                           {QStringLiteral("HastaCantidad"), QStringLiteral("Hasta Cantidad")},
                           {QStringLiteral("PrecioCompra"), QStringLiteral("Precio Compra")},
                           {QStringLiteral("DtoLinea1"), QStringLiteral("%-Dto 1")},
                           {QStringLiteral("DtoLinea2"), QStringLiteral("%-Dto 2")},
                           {QStringLiteral("DtoLinea3"), QStringLiteral("%-Dto 3")},
                           {QStringLiteral("Observaciones"), QStringLiteral("Observaciones")}},
                          {QStringLiteral("PrecioCompra"), QStringLiteral("CuentaCompras"), QStringLiteral("Compra")})
{
    // Persistent fields, so that the edits keep theirs when the table is read again (a bulk command, a
    // refresh): the table's columns as the structure file defines them, then the names shown beside the key.
    for (const QString &linea : LineasEstructura(
             GetCamposTablaFromArchivoCfg(QStringLiteral("PROVARTI"), QStringLiteral("IncluirTipo,IncluirLongitud")))) {
        // The parts are name, type and length, as the two options passed above ask for. A missing
        // part reads as an empty text, so a line without a length gives a field of length 0.
        const QStringList campo = linea.split(QLatin1Char('/'));
        new TField(this, Table1, campo.value(0), TipoCampoDeNombre(campo.value(1)), campo.value(2).toInt());
    }
    // These two are calculated, so the table never stores them. The names must match the ones
    // Table1CalcFields looks up.
    for (const char *nombre : {"NombreProveedor", "DescripcionArticulo"})
        new TField(this, Table1, QString::fromUtf8(nombre), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    Table1->SetOnCalcFields([this](TDataSet *DataSet) { Table1CalcFields(DataSet); });
    // Runs at each opening of the ranges and picks fields by type, not by name, so a new ftFloat
    // column gets the mask without a change here.
    EspecificacionRango->SetAfterOpen([this](TDataSet *) {
        for (int i = 0; i < EspecificacionRango->FieldCount(); ++i)
            if (TField *campo = EspecificacionRango->Fields(i); campo->DataType() == TFieldType::ftFloat)
                campo->SetDisplayFormat(QStringLiteral("#,###.##"));
    });
    CrearComandos();
}

// Costs two queries for each record calculated. The supplier is looked up by an integer code and
// the article by a text code.
void TfCCOMEPRA::Table1CalcFields(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("NombreProveedor"))
        ->SetValue(bd::Valor(QStringLiteral("SELECT Nombre FROM PROVEEDR WHERE Codigo = ?"),
                             {DataSet->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger()}));
    DataSet->FieldByName(QStringLiteral("DescripcionArticulo"))
        ->SetValue(bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"),
                             {DataSet->FieldByName(QStringLiteral("CodigoArticulo"))->AsString()}));
}

bool TfCCOMEPRA::ValidarEspecificacion(TControl *Control)
{
    return ValidarSocioArticulo(Control, QStringLiteral("PROVEEDR"), QStringLiteral("¡No existe el Proveedor!"),
                                QStringLiteral("¡No existe el Artículo!"));
}

// The key parts get the first chance, with PROVEEDR as the partner's table. What they don't take
// goes straight to TFormMaestro, past the direct base class.
void TfCCOMEPRA::BuscarDatosEdit(TComponent *Sender)
{
    if (!BuscarParteClave(Sender, QStringLiteral("PROVEEDR")))
        TFormMaestro::BuscarDatosEdit(Sender);
}

void RegistrarEspecificacionesProveedor()
{
    // The function itself is passed, not a declaration already built.
    RegistrarMaestro<TfCCOMEPRA>(DeclaracionEspecificacionesProveedor);
}

} // namespace qvn
