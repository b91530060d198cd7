/*
 * Builds the data module with its one table, PARAOPRO, and publishes the instance through the
 * global pointer. The constructor names the table and registers the totals function before
 * ModuloDatosCreate has ModuloDatos open it. When ModuloDatos does not exist yet the table is left
 * unopened, and Parametro then answers empty text instead of failing.
 */
#include "MDOfProveedor.h"

#include "TotalesOfertaProveedor.h"

#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/MetaClass.h>
#include <platform/data/Field.h>

namespace qvn {

TMDOfProveedor *MDOfProveedor = nullptr;
TParametrosListadoOfProveedor ParametrosListadoOfProveedor;

const TMetaClass &TMDOfProveedor::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TMDOfProveedor"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDOfProveedor::TMDOfProveedor(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDOfProveedor"));
    Parametros = new TQVNTable(this);
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetDatabaseName(AliasDatabase);
    Parametros->SetTableName(QStringLiteral("PARAOPRO"));
    RegistrarFuncionTotalesOfertaProveedor();
    MDOfProveedor = this;
    ModuloDatosCreate(AOwner);
}

TMDOfProveedor::~TMDOfProveedor()
{
    // A later instance may have taken over the global pointer; destroying an older one must not
    // clear it.
    if (MDOfProveedor == this)
        MDOfProveedor = nullptr;
}

void TMDOfProveedor::ModuloDatosCreate(TComponent *Sender)
{
    SetTag(Sender ? 0 : 1);
    if (ModuloDatos)
        ModuloDatos->AbrirEIniciarTablaOK(Parametros);
}

QString TMDOfProveedor::Parametro(const QString &Campo)
{
    if (!Parametros->Active() || Parametros->IsEmpty())
        return {};
    const TField *F = Parametros->FindField(Campo);
    return F ? F->AsString().trimmed() : QString();
}

} // namespace qvn
