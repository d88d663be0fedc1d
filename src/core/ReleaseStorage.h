#pragma once

// Empties a container and gives its storage back: clear() and assigning {}
// empty it but keep the storage, which a refused load may have made as
// large as its file.
template <class Container>
void ReleaseStorage(Container& container) {
    Container().swap(container);
}
