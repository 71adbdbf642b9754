/*
 * Reads glTF files through tinygltf and converts them to the engine's `Model`: a list of materials
 * and a flat list of nodes, each holding its parent's index and its mesh parts. `load` parses the
 * file and `convert` walks the chosen scene, calling `add_node` for each node and `read_primitive`
 * for each piece of geometry. Anything that cannot be used stops the whole conversion, with the
 * reason passed back in `why`, so no half-built model is returned. Results are cached by path,
 * failures included.
 */
#include "backends/gltf/gltf_model_loader.hpp"

#include "platform/log.hpp"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <cstring>
#include <optional>

namespace pc {
namespace {

constexpr int kTriangles = 4;

// Images are not used: the models are coloured by their materials.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                void*) {
    // Reports success so that tinygltf carries on with the rest of the file.
    return true;
}

// The bytes of element `i` of an accessor, checked against its buffer; null when out of range.
const unsigned char* element(const tinygltf::Model& m, const tinygltf::Accessor& a, std::size_t i,
                             std::size_t size) {
    // A negative index means the accessor has no buffer view, so there are no bytes to point at.
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return nullptr;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return nullptr;
    const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    // A stride of 0 means the elements are packed one after another. With a stride of 24, element
    // 2 starts 48 bytes after the first, whatever its own size.
    const std::size_t stride = v.byteStride ? v.byteStride : size;
    const std::size_t at = v.byteOffset + a.byteOffset + i * stride;
    // The element must end inside both its view and the bytes actually loaded, as the file states
    // the two lengths separately.
    if (at + size > v.byteOffset + v.byteLength || at + size > data.size()) return nullptr;
    return data.data() + at;
}

// All or nothing: one element out of range discards the lot. An accessor with a count of 0 gives
// an empty vector, which the caller must check for.
std::optional<std::vector<Vec3>> read_vec3(const tinygltf::Model& m, int index) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) return std::nullopt;
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    if (a.type != TINYGLTF_TYPE_VEC3 || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) return std::nullopt;
    std::vector<Vec3> out(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = element(m, a, i, 12);
        if (!p) return std::nullopt;
        float f[3];
        // Copied rather than read through a float pointer, because the bytes need not be aligned
        // for a float.
        std::memcpy(f, p, sizeof f);
        out[i] = {f[0], f[1], f[2]};
    }
    return out;
}

// Widens indices of 1, 2 or 4 bytes to 32 bits. Any other component type is refused.
std::optional<std::vector<std::uint32_t>> read_indices(const tinygltf::Model& m, int index,
                                                       std::size_t vertices) {
    std::vector<std::uint32_t> out;
    if (index < 0) {  // unindexed: every three vertices make a triangle
        for (std::size_t i = 0; i < vertices; ++i) out.push_back(static_cast<std::uint32_t>(i));
        return out;
    }
    if (index >= static_cast<int>(m.accessors.size())) return std::nullopt;
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    std::size_t size = 0;
    switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            size = 1;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            size = 2;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            size = 4;
            break;
        default:
            return std::nullopt;
    }
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = element(m, a, i, size);
        if (!p) return std::nullopt;
        std::uint32_t v = 0;
        if (size == 1) v = *p;
        if (size == 2) {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            v = s;
        }
        if (size == 4) std::memcpy(&v, p, 4);
        // Every index is checked here, which lets `read_primitive` look up vertices without
        // checking again.
        if (v >= vertices) return std::nullopt;
        out[i] = v;
    }
    return out;
}

// One primitive as a mesh; null with `why` set when it is not a sound triangle list.
MeshPtr read_primitive(const tinygltf::Model& m, const tinygltf::Primitive& p, std::string& why) {
    // A mode of -1 is tinygltf's unset value; glTF takes a missing mode to mean triangles.
    if (p.mode != kTriangles && p.mode != -1) {
        why = "a primitive is not made of triangles";
        return nullptr;
    }
    auto pos_it = p.attributes.find("POSITION");
    if (pos_it == p.attributes.end()) {
        why = "a primitive has no positions";
        return nullptr;
    }
    auto positions = read_vec3(m, pos_it->second);
    if (!positions || positions->empty()) {
        why = "a primitive's positions are not float triples inside their buffer";
        return nullptr;
    }
    std::optional<std::vector<Vec3>> normals;
    if (auto n = p.attributes.find("NORMAL"); n != p.attributes.end()) {
        normals = read_vec3(m, n->second);
        // Normals may be left out, but if they are given there must be exactly one for each
        // position.
        if (!normals || normals->size() != positions->size()) {
            why = "a primitive's normals do not match its positions";
            return nullptr;
        }
    }
    auto indices = read_indices(m, p.indices, positions->size());
    // Seven indices are refused, for instance, since they make two triangles and one left over.
    // Unindexed vertices go through the same test.
    if (!indices || indices->size() % 3 != 0 || indices->empty()) {
        why = "a primitive's indices are not whole triangles of its vertices";
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices.resize(positions->size());
    for (std::size_t i = 0; i < positions->size(); ++i) {
        mesh->vertices[i].position = (*positions)[i];
        if (normals) mesh->vertices[i].normal = (*normals)[i];
    }
    mesh->indices = std::move(*indices);
    if (!normals) {  // flat normals, face by face
        for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            Vertex& a = mesh->vertices[mesh->indices[t]];
            Vertex& b = mesh->vertices[mesh->indices[t + 1]];
            Vertex& c = mesh->vertices[mesh->indices[t + 2]];
            // The order of the corners decides the side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1),
            // facing a viewer who sees them run anticlockwise.
            Vec3 n = cross(b.position - a.position, c.position - a.position).normalized();
            a.normal = b.normal = c.normal = n;
        }
    }
    // Has to follow the filling of the positions, which the bounds are taken from.
    mesh->compute_bounds();
    return mesh;
}

// tinygltf leaves the vector empty when the file omits the property, so a missing value becomes
// the fallback.
Vec3 vec3_or(const std::vector<double>& v, Vec3 fallback) {
    if (v.size() != 3) return fallback;
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Walks the node tree from `index`, parents first; false on a cycle or a bad reference.
bool add_node(const tinygltf::Model& m, int index, int parent, Model& out, std::vector<bool>& seen,
              std::string& why) {
    // The range is tested first, as `seen` has one entry per node and is indexed with the same
    // number. Besides cycles, this refuses a node listed under two parents.
    if (index < 0 || index >= static_cast<int>(m.nodes.size()) || seen[static_cast<std::size_t>(index)]) {
        why = "a node is missing or reached twice";
        return false;
    }
    seen[static_cast<std::size_t>(index)] = true;
    const tinygltf::Node& n = m.nodes[static_cast<std::size_t>(index)];
    ModelNode node;
    node.name = n.name;
    node.parent = parent;
    if (!n.matrix.empty()) {
        why = "node '" + n.name + "' gives a matrix instead of translation, rotation and scale";
        return false;
    }
    // An omitted scale must become 1 on each axis; zeros would collapse the node.
    node.position = vec3_or(n.translation, {});
    node.scale = vec3_or(n.scale, {1, 1, 1});
    if (n.rotation.size() == 4)
        node.rotation = Quat{static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                             static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])}
                            .normalized();
    if (n.mesh >= 0) {
        if (n.mesh >= static_cast<int>(m.meshes.size())) {
            why = "node '" + n.name + "' names a missing mesh";
            return false;
        }
        for (const tinygltf::Primitive& p : m.meshes[static_cast<std::size_t>(n.mesh)].primitives) {
            MeshPtr mesh = read_primitive(m, p, why);
            if (!mesh) return false;
            // A part without a material already has -1, and an index past the end is turned into
            // -1 too instead of failing the load.
            int material = p.material < static_cast<int>(m.materials.size()) ? p.material : -1;
            node.parts.push_back({std::move(mesh), material});
        }
    }
    out.nodes.push_back(std::move(node));
    // The node is stored before its children, so a parent's index is always lower than its
    // child's. An index is kept rather than a reference because adding children can move the
    // vector's contents.
    const int self = static_cast<int>(out.nodes.size()) - 1;
    for (int child : n.children)
        if (!add_node(m, child, self, out, seen, why)) return false;
    return true;
}

ModelPtr convert(const tinygltf::Model& m, std::string& why) {
    auto out = std::make_shared<Model>();
    for (const tinygltf::Material& mat : m.materials) {
        ModelMaterial mm;
        mm.name = mat.name;
        const auto& c = mat.pbrMetallicRoughness.baseColorFactor;
        if (c.size() == 4)
            mm.base_color = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                             static_cast<float>(c[3])};
        mm.metallic = static_cast<float>(mat.pbrMetallicRoughness.metallicFactor);
        mm.roughness = static_cast<float>(mat.pbrMetallicRoughness.roughnessFactor);
        // The emissive colour is reduced to a yes or no: (0.6, 0, 0) counts as emissive, (0.5,
        // 0.5, 0.5) does not.
        mm.emissive =
            mat.emissiveFactor.size() == 3 &&
            (mat.emissiveFactor[0] > 0.5 || mat.emissiveFactor[1] > 0.5 || mat.emissiveFactor[2] > 0.5);
        out->materials.push_back(std::move(mm));
    }
    std::vector<bool> seen(m.nodes.size(), false);
    std::vector<int> roots;
    // Falls back to the first scene when no valid default is named. Nodes that the chosen scene
    // does not reach are left out of the model.
    if (m.defaultScene >= 0 && m.defaultScene < static_cast<int>(m.scenes.size()))
        roots = m.scenes[static_cast<std::size_t>(m.defaultScene)].nodes;
    else if (!m.scenes.empty())
        roots = m.scenes[0].nodes;
    for (int r : roots)
        if (!add_node(m, r, -1, *out, seen, why)) return nullptr;
    if (out->nodes.empty()) {
        why = "it has no nodes in its scene";
        return nullptr;
    }
    return out;
}

}  // namespace

// A second call with the same path returns the cached result without opening the file, so changes
// on disk are not picked up. A null result is cached too, which keeps the warning to one per path.
ModelPtr GltfModelLoader::load(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    tinygltf::TinyGLTF reader;
    // tinygltf is built here without its own image decoder, so it needs this callback to get
    // through files that contain images.
    reader.SetImageLoader(&skip_image, nullptr);
    tinygltf::Model m;
    std::string err, warn;
    // The match is case-sensitive: `.GLB` is read as the text form.
    const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? reader.LoadBinaryFromFile(&m, &err, &warn, path)
                           : reader.LoadASCIIFromFile(&m, &err, &warn, path);
    ModelPtr model;
    std::string why;
    if (!ok)
        why = err.empty() ? "it is not a glTF file" : err;
    else
        model = convert(m, why);
    if (!model) log_warning("model '{}' cannot be read: {}", path, why);
    cache_.emplace(path, model);
    return model;
}

}  // namespace pc
