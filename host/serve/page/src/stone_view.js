// The 3-D view: the stone's facets flat-shaded with their edges, orbit and
// zoom with the mouse (or the view buttons), z up as the plug-ins build it.
import {
  BufferGeometry, Color, DirectionalLight, Float32BufferAttribute, HemisphereLight, LineBasicMaterial,
  LineSegments, Mesh, MeshStandardMaterial, PerspectiveCamera, Scene, Sphere, Vector3, WebGLRenderer,
} from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

const BACKGROUND = 0xdfe4ea;

// Triangles (a fan per face, each with the face's own normal) and edges.
function stoneGeometry(mesh) {
  const positions = [];
  const normals = [];
  const edges = [];
  const vertex = (i) => mesh.vertices[i];
  for (const loop of mesh.faces) {
    const normal = new Vector3();
    for (let k = 0; k < loop.length; k++) {  // Newell's normal
      const [x1, y1, z1] = vertex(loop[k]);
      const [x2, y2, z2] = vertex(loop[(k + 1) % loop.length]);
      normal.x += (y1 - y2) * (z1 + z2);
      normal.y += (z1 - z2) * (x1 + x2);
      normal.z += (x1 - x2) * (y1 + y2);
    }
    normal.normalize();
    for (let k = 1; k + 1 < loop.length; k++) {
      for (const index of [loop[0], loop[k], loop[k + 1]]) {
        positions.push(...vertex(index));
        normals.push(normal.x, normal.y, normal.z);
      }
    }
    for (let k = 0; k < loop.length; k++) {
      edges.push(...vertex(loop[k]), ...vertex(loop[(k + 1) % loop.length]));
    }
  }
  const faces = new BufferGeometry();
  faces.setAttribute('position', new Float32BufferAttribute(positions, 3));
  faces.setAttribute('normal', new Float32BufferAttribute(normals, 3));
  faces.computeBoundingSphere();
  const lines = new BufferGeometry();
  lines.setAttribute('position', new Float32BufferAttribute(edges, 3));
  return { faces, lines };
}

export class StoneView {
  constructor(container) {
    this.container = container;
    this.renderer = new WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    this.renderer.domElement.setAttribute('role', 'img');
    this.renderer.domElement.setAttribute('aria-label', 'The stone in 3-D: drag to turn, wheel to zoom');
    container.prepend(this.renderer.domElement);

    this.scene = new Scene();
    this.scene.background = new Color(BACKGROUND);
    this.scene.add(new HemisphereLight(0xffffff, 0x5a6270, 0.8));
    const key = new DirectionalLight(0xffffff, 1.2);
    key.position.set(1, -2, 1.4);
    this.scene.add(key);
    const rim = new DirectionalLight(0xffffff, 0.7);
    rim.position.set(-2, 1.5, -1);
    this.scene.add(rim);

    this.camera = new PerspectiveCamera(30, 1, 0.01, 1000);
    this.camera.up.set(0, 0, 1);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.addEventListener('change', () => this.render());

    this.material = new MeshStandardMaterial({
      color: 0xcfdbe8, flatShading: true, metalness: 0.05, roughness: 0.35, polygonOffset: true,
      polygonOffsetFactor: 1, polygonOffsetUnits: 1,
    });
    this.edgeMaterial = new LineBasicMaterial({ color: 0x2a3440 });
    this.stone = null;
    this.bounds = new Sphere(new Vector3(), 5);
    this.rendered = 0;  // stones drawn so far

    new ResizeObserver(() => this.resize()).observe(container);
    this.resize();
  }

  resize() {
    const { clientWidth: width, clientHeight: height } = this.container;
    if (width === 0 || height === 0) return;
    this.renderer.setSize(width, height, false);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    this.render();
  }

  // Shows a stone's mesh; the first stone (or `refit`) also frames the view.
  show(mesh, refit = false) {
    const first = this.stone === null;
    if (this.stone) {
      this.scene.remove(this.stone);
      for (const child of this.stone.children) child.geometry.dispose();
      this.stone.geometry.dispose();
    }
    const { faces, lines } = stoneGeometry(mesh);
    this.stone = new Mesh(faces, this.material);
    this.stone.add(new LineSegments(lines, this.edgeMaterial));
    this.scene.add(this.stone);
    this.bounds = faces.boundingSphere.clone();
    if (first || refit) this.setView('reset');
    this.render();
    this.rendered += 1;
    this.container.dataset.rendered = String(this.rendered);
  }

  // Removes the stone; the next one shown is framed anew.
  clear() {
    if (this.stone) this.scene.remove(this.stone);
    this.stone = null;
    this.render();
  }

  // "top", "side", "bottom" or "reset" (three-quarter view, fitted).
  setView(name) {
    const { center, radius } = this.bounds;
    const distance = radius / Math.sin((this.camera.fov * Math.PI) / 360) * 1.15;
    const directions = {
      top: new Vector3(0, -0.001, 1),
      side: new Vector3(0, -1, 0),
      bottom: new Vector3(0, -0.001, -1),
      reset: new Vector3(0.55, -1, 0.65),
    };
    const direction = (directions[name] || directions.reset).normalize();
    this.camera.position.copy(center).addScaledVector(direction, distance);
    this.camera.near = distance / 100;
    this.camera.far = distance * 10;
    this.camera.updateProjectionMatrix();
    this.controls.target.copy(center);
    this.controls.update();
    this.render();
  }

  render() {
    this.renderer.render(this.scene, this.camera);
  }
}
