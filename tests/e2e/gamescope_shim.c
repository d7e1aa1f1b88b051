/* Preloaded into gamescope 3.11 (Debian 12) so that it starts nested on Xvfb with lavapipe, the
   software Vulkan driver, on a machine without /dev/dri. Three gaps, each a test machine's, none a
   handheld's:
   - lavapipe has no DRM render node (VK_EXT_physical_device_drm): one is reported, backed by
   /dev/null, and the device extensions lavapipe lacks are dropped at vkCreateDevice;
   - gamescope 3.11 hands Vulkan the shared-memory buffer's row length in bytes where Vulkan counts
     texels (4 bytes each here), and lavapipe then reads past the buffer;
   - Xvfb's mode has no refresh rate, SDL reports 0 Hz and gamescope's vblank thread divides by it.
   Build: cc -shared -fPIC -O2 $(pkg-config --cflags libdrm) -o gamescope_shim.so gamescope_shim.c
   -ldl (libvulkan-dev, libdrm-dev) Run:   DISPLAY=:N LD_PRELOAD=$PWD/gamescope_shim.so gamescope -W
   1280 -H 800 -w 1280 -h 800 -- PROGRAM (on an Xvfb :N; the program gets gamescope's own Xwayland
   display in DISPLAY). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vulkan/vulkan.h>
#include <xf86drm.h>

static PFN_vkGetInstanceProcAddr real_gipa;
static PFN_vkEnumerateDeviceExtensionProperties real_edep;
static PFN_vkGetPhysicalDeviceProperties2 real_gpdp2;
static PFN_vkCreateDevice real_cd;
static PFN_vkGetPhysicalDeviceProperties2 real_gpdp2khr;

static VkResult VKAPI_CALL my_edep(VkPhysicalDevice pd, const char *layer, uint32_t *count,
                                   VkExtensionProperties *props) {
    uint32_t n = 0;
    VkResult r = real_edep(pd, layer, &n, NULL);
    if (r != VK_SUCCESS || layer)
        return real_edep(pd, layer, count, props);
    if (!props) {
        *count = n + 1;
        return VK_SUCCESS;
    }
    if (*count < n + 1) {
        return real_edep(pd, layer, count, props);
    }
    uint32_t m = n;
    r = real_edep(pd, layer, &m, props);
    strcpy(props[m].extensionName, VK_EXT_PHYSICAL_DEVICE_DRM_EXTENSION_NAME);
    props[m].specVersion = 1;
    *count = m + 1;
    return r;
}
static void fill_drm(VkPhysicalDeviceProperties2 *p) {
    for (VkBaseOutStructure *s = (VkBaseOutStructure *)p->pNext; s; s = s->pNext)
        if (s->sType == VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRM_PROPERTIES_EXT) {
            VkPhysicalDeviceDrmPropertiesEXT *d = (VkPhysicalDeviceDrmPropertiesEXT *)s;
            d->hasPrimary = VK_FALSE;
            d->hasRender = VK_TRUE;
            d->renderMajor = 226;
            d->renderMinor = 128;
        }
}
static void VKAPI_CALL my_gpdp2(VkPhysicalDevice pd, VkPhysicalDeviceProperties2 *p) {
    real_gpdp2(pd, p);
    fill_drm(p);
}
static void VKAPI_CALL my_gpdp2khr(VkPhysicalDevice pd, VkPhysicalDeviceProperties2 *p) {
    real_gpdp2khr(pd, p);
    fill_drm(p);
}
static VkResult VKAPI_CALL my_cd(VkPhysicalDevice pd, const VkDeviceCreateInfo *ci,
                                 const VkAllocationCallbacks *a, VkDevice *dev) {
    VkDeviceCreateInfo c = *ci;
    const char **names = calloc(ci->enabledExtensionCount + 1, sizeof *names);
    uint32_t k = 0;
    for (uint32_t i = 0; i < ci->enabledExtensionCount; i++) {
        const char *e = ci->ppEnabledExtensionNames[i];
        if (!strcmp(e, VK_EXT_PHYSICAL_DEVICE_DRM_EXTENSION_NAME) ||
            !strcmp(e, VK_EXT_EXTERNAL_MEMORY_DMA_BUF_EXTENSION_NAME)) {
            fprintf(stderr, "gs_shim: dropping %s\n", e);
            continue;
        }
        names[k++] = e;
    }
    c.enabledExtensionCount = k;
    c.ppEnabledExtensionNames = names;
    /* Features lavapipe lacks: switched off (the chain is gamescope's own). */
    for (VkBaseOutStructure *s = (VkBaseOutStructure *)ci->pNext; s; s = s->pNext) {
        if (s->sType == VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SAMPLER_YCBCR_CONVERSION_FEATURES) {
            ((VkPhysicalDeviceSamplerYcbcrConversionFeatures *)s)->samplerYcbcrConversion =
                VK_FALSE;
            fprintf(stderr, "gs_shim: samplerYcbcrConversion off\n");
        }
    }
    return real_cd(pd, &c, a, dev);
}
/* gamescope 3.11 passes the shm buffer's stride in bytes as bufferRowLength,
   which Vulkan counts in texels (its formats here are 4 bytes a texel):
   lavapipe then reads past the buffer. */
static PFN_vkCmdCopyBufferToImage real_cbti;
static void VKAPI_CALL my_cbti(VkCommandBuffer cb, VkBuffer b, VkImage i, VkImageLayout l,
                               uint32_t n, const VkBufferImageCopy *r) {
    VkBufferImageCopy c[8];
    for (uint32_t k = 0; k < n && k < 8; k++) {
        c[k] = r[k];
        if (c[k].bufferRowLength)
            c[k].bufferRowLength /= 4;
    }
    real_cbti(cb, b, i, l, n, c);
}
static PFN_vkGetDeviceProcAddr real_gdpa;
static PFN_vkVoidFunction VKAPI_CALL my_gdpa(VkDevice d, const char *name) {
    PFN_vkVoidFunction f = real_gdpa(d, name);
    if (f && !strcmp(name, "vkCmdCopyBufferToImage")) {
        real_cbti = (void *)f;
        return (PFN_vkVoidFunction)my_cbti;
    }
    return f;
}
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL vkGetInstanceProcAddr(VkInstance inst, const char *name) {
    if (!real_gipa)
        real_gipa = (PFN_vkGetInstanceProcAddr)dlsym(RTLD_NEXT, "vkGetInstanceProcAddr");
    PFN_vkVoidFunction f = real_gipa(inst, name);
    if (!f || !inst)
        return f;
    if (!strcmp(name, "vkEnumerateDeviceExtensionProperties")) {
        real_edep = (void *)f;
        return (PFN_vkVoidFunction)my_edep;
    }
    if (!strcmp(name, "vkGetPhysicalDeviceProperties2")) {
        real_gpdp2 = (void *)f;
        return (PFN_vkVoidFunction)my_gpdp2;
    }
    if (!strcmp(name, "vkGetPhysicalDeviceProperties2KHR")) {
        real_gpdp2khr = (void *)f;
        return (PFN_vkVoidFunction)my_gpdp2khr;
    }
    if (!strcmp(name, "vkGetDeviceProcAddr")) {
        real_gdpa = (void *)f;
        return (PFN_vkVoidFunction)my_gdpa;
    }
    if (!strcmp(name, "vkCmdCopyBufferToImage")) {
        real_cbti = (void *)f;
        return (PFN_vkVoidFunction)my_cbti;
    }
    if (!strcmp(name, "vkCreateDevice")) {
        real_cd = (void *)f;
        return (PFN_vkVoidFunction)my_cd;
    }
    return f;
}
/* The render node: /dev/null stands in for it. */
static drmDevice fake;
static char *fake_nodes[DRM_NODE_MAX];
int drmGetDeviceFromDevId(dev_t id, uint32_t flags, drmDevicePtr *dev) {
    (void)id;
    (void)flags;
    memset(&fake, 0, sizeof fake);
    fake_nodes[DRM_NODE_RENDER] = "/dev/null";
    fake.nodes = fake_nodes;
    fake.available_nodes = 1 << DRM_NODE_RENDER;
    fake.bustype = DRM_BUS_PLATFORM;
    *dev = &fake;
    return 0;
}
void drmFreeDevice(drmDevicePtr *dev) {
    static void (*real)(drmDevicePtr *);
    if (dev && *dev == &fake) {
        *dev = NULL;
        return;
    }
    if (!real)
        real = dlsym(RTLD_NEXT, "drmFreeDevice");
    real(dev);
}
/* Xvfb's mode has no refresh rate: SDL reports 0 Hz, and gamescope's vblank
   thread divides by it. A display without one is taken as 60 Hz. */
typedef struct {
    uint32_t format;
    int w, h, refresh_rate;
    void *driverdata;
} SDL_DisplayMode_;
int SDL_GetDesktopDisplayMode(int index, SDL_DisplayMode_ *mode) {
    static int (*real)(int, SDL_DisplayMode_ *);
    if (!real)
        real = dlsym(RTLD_NEXT, "SDL_GetDesktopDisplayMode");
    int r = real(index, mode);
    if (r == 0 && mode->refresh_rate == 0)
        mode->refresh_rate = 60;
    return r;
}
