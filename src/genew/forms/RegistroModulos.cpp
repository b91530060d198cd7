/*
 * Creates the base data module and then the registered ones, after connecting the module's hooks
 * to the main window and the form launcher. Classes are registered first through
 * RegistrarModuloDatos; CrearModulosDatos then walks the fixed list, so that list and not the
 * order of registration decides the order of creation. The application registry is passed to each
 * creator as owner.
 */
#include "RegistroModulos.h"

#include "Lanzador.h"

#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Geneinic.h>
#include <platform/base/ApplicationRegistry.h>

#include <QHash>

namespace qvn {

namespace {

QHash<QString, TClaseModuloDatos> &Registrados()
{
    // A local static is built on the first call, so registrations made during static
    // initialisation find the table ready.
    static QHash<QString, TClaseModuloDatos> registrados;
    return registrados;
}

} // namespace

const QStringList &OrdenModulosDatos()
{
    static const QStringList orden{
        QStringLiteral("TMDAlmacen"),      QStringLiteral("TMDPedidos"),      QStringLiteral("TMDOfertas"),
        QStringLiteral("TMDFacturacion"),  QStringLiteral("TMDProduccion"),   QStringLiteral("TMDProduccionExt"),
        QStringLiteral("TMDCalidad"),      QStringLiteral("TMDCompras"),      QStringLiteral("TMDEfectos"),
        QStringLiteral("TMDOdette"),       QStringLiteral("TMDContabilidad"), QStringLiteral("TMDOfProveedor"),
        QStringLiteral("TfPRODLANZ"),      QStringLiteral("TMDComprasExt"),   QStringLiteral("TMDFacturacionExt"),
        QStringLiteral("TMDAlmacenExt"),   QStringLiteral("TMDEnvioBatuz"),   QStringLiteral("TMDCFactura"),
        QStringLiteral("TMDTicketBAI"),    QStringLiteral("TMDFabricacion"),  QStringLiteral("TMDCommonComercial"),
        QStringLiteral("TMDServiciosWeb"), QStringLiteral("TMDSDH"),          QStringLiteral("TMDObra"),
        QStringLiteral("TMDPresencia")};
    return orden;
}

bool RegistrarModuloDatos(const QString &Clase, TClaseModuloDatos Crear)
{
    // A class outside the list would never be created, so it is refused here; registering a listed
    // one again replaces its creator.
    if (!OrdenModulosDatos().contains(Clase))
        return false;
    Registrados().insert(Clase, std::move(Crear));
    return true;
}

namespace {

// The shell's services the data module reaches through its hooks (the
// detail viewer is the main window's: RegistrarGanchosPrograma).
void InstalarGanchosModulo()
{
    TModuloDatos::TGanchosModulo &ganchos = TModuloDatos::Ganchos();
    // The hooks test fGENEINIC at each call, so they can be installed before the main window
    // exists.
    ganchos.InicializarListaMensajes = [](const QString &Modo) {
        if (fGENEINIC)
            fGENEINIC->InicializarListaMensajes(Modo);
    };
    ganchos.ListaMensajes = [] { return fGENEINIC ? fGENEINIC->Servicios().ListaMensajes() : QString(); };
    ganchos.MensajeProgreso = [](const QString &Funcion, const QString &Titulo, const QString &Mensaje,
                                 const QString &Valor) {
        if (fGENEINIC)
            fGENEINIC->MensajeProgreso(Funcion, Titulo, Mensaje, Valor);
    };
    ganchos.AbrirFormModal = [](const QString &NombreForm, const QList<QPair<QString, QVariant>> &Propiedades) {
        const TFormClass clase = ClaseFormRegistrada(NombreForm);
        if (!clase)
            return false;
        TForm *form = clase(&TApplicationRegistry::Instance());
        // The properties are written before ShowModal so that the form has them when it opens.
        for (const auto &[nombre, valor] : Propiedades)
            form->WriteProperty(nombre, valor);
        form->ShowModal();
        form->Free();
        return true;
    };
}

} // namespace

TModuloDatos *CrearModulosDatos()
{
    InstalarGanchosModulo();
    TComponent *aplicacion = &TApplicationRegistry::Instance();
    auto *modulo = new TModuloDatos(aplicacion);
    // With no company chosen (code 0) only the base module exists; the others are not created.
    if (SesionAplicacion.CodigoEmpresa == 0)
        return modulo;
    // A listed class without a registered creator is skipped.
    for (const QString &clase : OrdenModulosDatos())
        if (const TClaseModuloDatos crear = Registrados().value(clase))
            crear(aplicacion);
    return modulo;
}

} // namespace qvn
